// Reads a DXF file (ASCII or binary) into a model and writes it back as ASCII DXF: dxf_rewrite IN OUT.
// Used by the peer checks, which let ezdxf and GDAL read what we write.
#include "app/storage/dxf/dxf_input.h"
#include "app/storage/dxf/dxf_model.h"
#include "app/storage/dxf/dxf_output.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s input.dxf output.dxf\n", argv[0]);
        return 2;
    }
    DxfInput input;
    if (!input.Open(std::fopen(argv[1], "rb"), true)) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    DxfModel model;
    if (!model.Read(input)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    DxfOutput output;
    if (!output.Open(std::fopen(argv[2], "wb"), true) || !model.Write(output)) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
