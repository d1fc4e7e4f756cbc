// A minimal raster plug-in with the exports the program looks up.
extern "C" __attribute__((visibility("default"))) int OpenMap() {
    return 42;
}
extern "C" __attribute__((visibility("default"))) int CloseMap() {
    return 1;
}
