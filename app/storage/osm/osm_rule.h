// The rules that sort an OpenStreetMap file's nodes and ways into display layers, and the rules
// file "osm_rules.txt" beside the program that holds them.
//
// A rule names a layer, a tag (key and value; the value "*" takes any value of the key) and the
// layer's geometry type and seven display settings. Each element is offered to the rules in file
// order and goes into the layer of the first that accepts it. Matching is exact and
// case-sensitive; the element's tags are tried in their own order.
//
// The file holds one record a rule, in the ANSI code page:
//   layer name ":" key "=" value ";" geometry type "," symbol "," colour "," pen width ","
//   pen style "," fill pattern "," label field "," visibility limit line-feed
// e.g. "Roads:highway=*;2,0,3,2,0,0,-1,10000000". A record head is scanned as
// "%256[^:]:%256[^=]=%256[^;];%d" and, when it gives four fields, the settings as
// ",%d,%d,%d,%d,%d,%d,%d\n"; so a layer name holds no ":" (it runs from wherever the previous
// record's scan stopped, line ends included), a key no "=", a value no ";", each at most 256
// characters. A record whose head does not scan is skipped to the end of its first line, so that
// reading always reaches the end of the file. Every record makes its own layer, also when two
// records name the same one.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/storage/osm/osm_element.h"

namespace Osm {

class Layer;

class Rule {
public:
    Rule(const std::wstring& layerName, const std::wstring& key, const std::wstring& value, Layer* layer);
    virtual ~Rule() = default;
    Rule(const Rule&) = delete;
    Rule& operator=(const Rule&) = delete;

    // A node (kind 1) for a point layer; a way (kind 2) for a line or an area layer.
    virtual bool AcceptsKind(int kind);
    // True when the kind fits and some tag matches; the element then joins the rule's layer.
    virtual bool Match(ElementId id, int kind, const Element& tags);
    // The rule's record, from the layer's settings as they are now; line-feed ended.
    std::wstring Write();

    const std::wstring& LayerName() const { return layerName_; }
    const std::wstring& Key() const { return key_; }
    const std::wstring& Value() const { return value_; }
    Layer* GetLayer() const { return layer_; }

protected:
    bool Accept(ElementId id);

private:
    std::wstring layerName_;
    std::wstring key_;
    std::wstring value_;
    Layer* layer_; // owned by the map
};

// A rule with the value "*": any value of its key.
class TagRule : public Rule {
public:
    TagRule(const std::wstring& layerName, const std::wstring& key, Layer* layer);
    bool Match(ElementId id, int kind, const Element& tags) override;

private:
    std::wstring tagKey_;
};

// Reads rules-file text: one rule and one layer (made on the host) per record, appended in file order.
void ReadRules(const std::wstring& text, Host* host, std::vector<std::unique_ptr<Rule>>& rules,
               std::vector<std::unique_ptr<Layer>>& layers);
// The rules-file text of the rules in list order.
std::wstring WriteRules(const std::vector<std::unique_ptr<Rule>>& rules);

} // namespace Osm
