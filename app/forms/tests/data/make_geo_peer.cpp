// Writes geo_peer.txt: seeded latitudes and longitudes with GeographicLib's degrees, minutes and
// seconds (five decimals) and hemisphere letter: "angle kind degrees minutes seconds letter".
// Angles lie at least 1e-7" from a rounding tie of the fifth decimal; near-carry values
// (…59.99999x") are among them. Built and run by make_geo_peer.sh.
#include <GeographicLib/DMS.hpp>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>

int main() {
    using GeographicLib::DMS;
    std::mt19937_64 random(20261217);
    std::FILE* out = std::fopen("geo_peer.txt", "w");
    int written = 0;
    auto write = [&](double angle, bool latitude) {
        const double ticks = std::fabs(angle) * 3600.0 * 1e5;
        if (std::fabs(ticks - std::floor(ticks) - 0.5) < 0.01) // closer than 1e-7" to a tie
            return;
        const std::string text = DMS::Encode(angle, DMS::SECOND, 5, latitude ? DMS::LATITUDE : DMS::LONGITUDE, ':');
        int d = 0, m = 0;
        double s = 0;
        char letter = 0;
        if (std::sscanf(text.c_str(), "%d:%d:%lf%c", &d, &m, &s, &letter) != 4)
            return;
        const size_t dot = text.find('.');
        std::fprintf(out, "%.17g %s %d %02d %s %c\n", angle, latitude ? "lat" : "lon", d, m,
                     text.substr(text.rfind(':') + 1, dot + 6 - text.rfind(':') - 1).c_str(), letter);
        ++written;
    };
    std::uniform_real_distribution<double> lat(-90.0, 90.0), lon(-180.0, 180.0);
    std::uniform_int_distribution<int> degrees(0, 89), minutes(0, 59), digit(0, 9);
    while (written < 1400) {
        write(lat(random), true);
        write(lon(random), false);
    }
    // Near-carry values: 59.99999x seconds, and the published 12°34'59.999996".
    write(12 + 34 / 60.0 + 59.999996 / 3600.0, true);
    while (written < 2000) {
        const double seconds = 59.99999 + digit(random) * 1e-6 + 3e-7;
        const double angle = degrees(random) + minutes(random) / 60.0 + seconds / 3600.0;
        write(random() % 2 ? angle : -angle, random() % 2 == 0);
    }
    std::fclose(out);
    return 0;
}
