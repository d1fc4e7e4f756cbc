// The reader that turns an OpenStreetMap XML file into the elements of an Osm::Map, over the SAX
// reader of platform/xml. It runs on the loader thread; Abort, from any thread, makes the stream's
// next read fail, which ends the parse within one chunk.
//
// Elements, by local name: "node" (id, lon, lat) and "way" (id) open an element and a tag list,
// "tag" (k, v) appends to the open list, "nd" (ref) appends a reference to the open way; the
// element is stored and classified when it ends. Everything else is ignored, so a relation's tags
// (no list is open there) go nowhere, and an "nd" outside a way is dropped. Nodes must come before
// the ways that reference them, as in every OSM file.
//
// Attribute values: "id" and "ref" are read as decimal integers the lenient way (leading blanks,
// a sign, up to the first non-digit, 0 without a number; 64-bit, saturating), "lat" and "lon" as
// C-locale numbers (0 when no number); a numeric value longer than 256 characters is ignored and
// leaves what was there. Tag keys and values are kept whole. No ranges are checked.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/xml/sax_reader.h"

namespace Osm {

class Map;

class Reader {
public:
    virtual ~Reader() = default;
    // Reads the whole file into the map; false when the file cannot be read, is not well-formed
    // XML or the parse was aborted. Elements completed before a failure stay in the map.
    virtual bool Parse() = 0;
    // Asks a running Parse to stop; any thread.
    virtual void Abort() = 0;
};

namespace Sax {

// The OSM file as a byte stream; every read first checks, under the lock, whether the reader was aborted.
class Stream : public xml::ByteSource {
public:
    // Opens the device path for reading; a path that does not open makes every read fail.
    explicit Stream(const std::wstring& path);
    ~Stream() override;
    Stream(const Stream&) = delete;
    Stream& operator=(const Stream&) = delete;

    bool IsOpen() const { return file_ != nullptr; }
    long Read(char* buffer, std::size_t count) override;
    void Abort();

private:
    std::FILE* file_;
    bool aborted_ = false;
    std::mutex lock_;
};

// The reader's parse state and element handler.
class ContentHandler;

class Reader : public Osm::Reader {
public:
    // The handler bound to the map (not owned) and the stream on the path.
    Reader(const std::wstring& path, Map& map);
    ~Reader() override;

    bool Parse() override;
    void Abort() override { stream_->Abort(); }
    bool IsOpen() const { return stream_->IsOpen(); }
    // The first diagnostic of the last Parse; empty after a success.
    const std::string& Error() const { return error_; }

private:
    std::unique_ptr<ContentHandler> handler_;
    std::unique_ptr<Stream> stream_;
    std::string error_;
};

} // namespace Sax

// "id" and "ref": blanks, an optional sign, the digits up to the first non-digit; 0 without a
// number; beyond 64 bits the nearest limit.
std::int64_t ParseElementId(std::string_view text);
// "lat" and "lon": the C-locale "%lf" reading of the value (text::StrToD), 0 without a number.
double ParseCoordinate(std::string_view text);

} // namespace Osm
