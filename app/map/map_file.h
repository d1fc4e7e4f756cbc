// A map stored as a ".map" text file (ANSI, CR LF): the WKT of its coordinate system on the first
// line, then one layer file per line, the vector layers first, then the raster layers, each in list
// order. A layer inside the map file's folder is written by its path relative to that folder; a
// relative path read back is taken from that folder. Paths that leave the device root open nothing.
#pragma once

#include <string>

#include "app/map/map.h"

class MapFile : public Map {
public:
    // Starts from an empty map, opens every layer the file names (a layer that cannot be opened,
    // or an empty line, is passed over) and keeps the path; 0 when the file cannot be read or has
    // no line at all.
    int Open(const std::wstring& path) override;
    // Writes the file, replacing it, and keeps the path; 0 when it cannot be written.
    int Save(const std::wstring& path) override;
    std::wstring GetFileName() override { return path_; }
    // Makes each vector layer anew, empty with its fields, pick lists, mandatory fields and display
    // settings, in `target` under the new path's folder (with `ownFolder`, in a new folder named by
    // the new path without its extension). Raster layers are not copied. 0 at the first failure.
    int SaveAs(const std::wstring& newPath, Map& target, bool ownFolder) override;

    // The layer path as the map file at `mapPath` writes it: relative when the map's folder is its
    // prefix (without regard to case), otherwise unchanged.
    static std::wstring MakeRelative(const std::wstring& mapPath, const std::wstring& layerPath);
    // The layer path read from the map file at `mapPath`: one not starting with a backslash gets
    // the map's folder in front, unless that makes it longer than 259 characters.
    static std::wstring MakeAbsolute(const std::wstring& mapPath, const std::wstring& line);

private:
    std::wstring path_;
};
