#include "app/storage/osm/osm_rule.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/storage/osm/osm_map.h"
#include "app/storage/osm/tests/osm_test_support.h"

namespace {

// A host that knows every node and way, all at the origin.
class OriginHost : public Osm::Host {
public:
    bool GetMatched(std::size_t, Osm::ElementId&, int&) override { return false; }
    const MapPoint* GetNode(Osm::ElementId) override { return &origin_; }
    Osm::Way* GetWay(Osm::ElementId) override { return &way_; }
    const Osm::Element& GetTags(int, Osm::ElementId) override { return none_; }

private:
    MapPoint origin_;
    Osm::Way way_{this};
    Osm::Element none_;
};

struct Rules {
    OriginHost host;
    std::vector<std::unique_ptr<Osm::Rule>> rules;
    std::vector<std::unique_ptr<Osm::Layer>> layers;

    explicit Rules(const std::wstring& text) { Osm::ReadRules(text, &host, rules, layers); }

    // Each rule as "name|key|value|type|seven settings|class".
    std::vector<std::wstring> Describe() const {
        std::vector<std::wstring> out;
        for (const auto& rule : rules) {
            Osm::Layer& l = *rule->GetLayer();
            std::wstring line = rule->LayerName() + L"|" + rule->Key() + L"|" + rule->Value() + L"|";
            for (int n : {l.GetStorage()->GetGeometryType(), l.symbolIndex, l.colorIndex, l.penWidth, l.penStyle,
                          l.fillPattern, l.labelField, l.visibilityLimit})
                line += std::to_wstring(n) + L",";
            line += dynamic_cast<Osm::TagRule*>(rule.get()) != nullptr ? L"any" : L"exact";
            out.push_back(line);
        }
        return out;
    }

    // The name of the layer the first accepting rule puts the element in, or empty.
    std::wstring Classify(int kind, const Osm::Element& tags) {
        for (const auto& rule : rules)
            if (rule->Match(7, kind, tags))
                return rule->LayerName();
        return {};
    }
};

TEST(OsmRules, scans_records_as_the_c_runtime_does) {
    const std::wstring long256(256, L'n');
    const struct {
        const wchar_t* label;
        std::wstring text;
        std::vector<std::wstring> rules;
    } cases[] = {
        {L"one of each",
         L"Roads:highway=*;2,0,3,2,0,0,-1,10000000\nBars:amenity=bar;1,4,5,1,0,1,0,5000\n",
         {L"Roads|highway|*|2,0,3,2,0,0,-1,10000000,any", L"Bars|amenity|bar|1,4,5,1,0,1,0,5000,exact"}},
        {L"same name twice, two layers",
         L"R:highway=primary;2,0,1,1,0,0,-1,1\nR:highway=secondary;2,0,2,1,0,0,-1,1\n",
         {L"R|highway|primary|2,0,1,1,0,0,-1,1,exact", L"R|highway|secondary|2,0,2,1,0,0,-1,1,exact"}},
        // Numbers skip blanks, line ends too; a "," does not.
        {L"blanks before numbers and no last line feed", L"A:k=v; 3,1,\n2,3,4,5,6,7", {L"A|k|v|3,1,2,3,4,5,6,7,exact"}},
        {L"a blank before a comma", L"A:k=v;3 ,1,2,3,4,5,6,7\n", {L"A|k|v|3,0,0,1,0,0,-1,10000000,exact"}},
        // The head of a line starting with ":" scans nothing; so does one without a type.
        {L"resynchronised at the next line",
         L":x=y;1,0,0,1,0,0,-1,1\nA:k=v;x\nB:k=*;1,0,0,1,0,0,-1,1\n",
         {L"B|k|*|1,0,0,1,0,0,-1,1,any"}},
        // Settings that stop early keep the layer's defaults, and what follows joins the next name.
        {L"short settings",
         L"A:k=v;2,5,6\nB:k=v;1,0,0,1,0,0,-1,1\n",
         {L"A|k|v|2,5,6,1,0,0,-1,10000000,exact", L"\nB|k|v|1,0,0,1,0,0,-1,1,exact"}},
        {L"fields of 256 characters",
         long256 + L":" + long256 + L"=" + long256 + L";1,0,0,1,0,0,-1,1\n",
         {long256 + L"|" + long256 + L"|" + long256 + L"|1,0,0,1,0,0,-1,1,exact"}},
        {L"a field of 257 characters",
         long256 + L"n:k=v;1,0,0,1,0,0,-1,1\nB:k=v;1,0,0,1,0,0,-1,1\n",
         {L"B|k|v|1,0,0,1,0,0,-1,1,exact"}},
        {L"numbers beyond 32 bits saturate",
         L"A:k=v;1,99999999999,-99999999999,1,0,0,-1,1\n",
         {L"A|k|v|1,2147483647,-2147483648,1,0,0,-1,1,exact"}},
        {L"nothing to read", L"no colon anywhere\n\n", {}},
    };
    for (const auto& c : cases) {
        Rules rules(c.text);
        EXPECT_EQ(rules.Describe(), c.rules) << c.label;
    }
}

TEST(OsmRules, first_rule_in_file_order_wins_matching_exactly) {
    Rules rules(L"Roads:highway=*;2,0,3,2,0,0,-1,10000000\n"
                L"Houses:building=*;3,0,1,1,0,0,-1,10000000\n"
                L"Yes:bridge=yes;2,0,1,1,0,0,-1,10000000\n"
                L"Points:amenity=*;1,0,1,1,0,0,-1,10000000\n");
    const struct {
        int kind;
        Osm::Element tags;
        const wchar_t* layer;
    } cases[] = {
        // The rules are tried in order, not the tags.
        {Osm::kWay, {{L"building", L"yes"}, {L"highway", L"service"}}, L"Roads"},
        {Osm::kWay, {{L"building", L"house"}}, L"Houses"},
        {Osm::kWay, {{L"bridge", L"yes"}}, L"Yes"},
        {Osm::kWay, {{L"bridge", L"Yes"}}, L""},
        {Osm::kWay, {{L"Highway", L"primary"}}, L""},
        // A node never goes into a line or area layer, a way never into a point layer.
        {Osm::kNode, {{L"highway", L"crossing"}, {L"amenity", L"bench"}}, L"Points"},
        {Osm::kNode, {{L"building", L"yes"}}, L""},
        {Osm::kWay, {{L"amenity", L"parking"}}, L""},
        {Osm::kWay, {}, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rules.Classify(c.kind, c.tags), c.layer) << c.kind << " " << osm_test::TagsText(c.tags);
    // Each accepted element went into exactly one layer.
    int features = 0;
    for (const auto& layer : rules.layers)
        features += layer->GetStorage()->GetFeatureCount();
    EXPECT_EQ(features, 4);
}

TEST(OsmRules, writing_reproduces_the_file_with_the_live_settings) {
    const std::wstring text = L"Roads:highway=*;2,0,3,2,0,0,-1,10000000\nBars:amenity=bar;1,4,5,1,0,1,0,5000\n";
    Rules rules(text);
    EXPECT_EQ(Osm::WriteRules(rules.rules), text);
    rules.layers[1]->colorIndex = 9;
    rules.layers[1]->visibilityLimit = 25000;
    EXPECT_EQ(Osm::WriteRules(rules.rules),
              L"Roads:highway=*;2,0,3,2,0,0,-1,10000000\nBars:amenity=bar;1,4,9,1,0,1,0,25000\n");
}

class OsmRulesFileTest : public files::testing::TempRoot {};

TEST_F(OsmRulesFileTest, the_map_rewrites_a_file_it_read_and_only_that) {
    const std::wstring path = files::OsmRulesFile();
    // No file: no rules, and none is written over it.
    {
        Osm::Map map(nullptr);
        EXPECT_EQ(map.GetLayerCount(), 0);
        EXPECT_EQ(map.Save({}), 0);
    }
    EXPECT_FALSE(files::PathExists(path));

    osm_test::WriteDeviceFile(path, "Roads:highway=*;2,0,3,2,0,0,-1,10000000\r\nPlaces:place=*;1,0,0,1,0,0,-1,1\r\n");
    {
        Osm::Map map(nullptr);
        ASSERT_EQ(map.GetLayerCount(), 2);
        EXPECT_EQ(map.GetRuleLayer(1)->GetName(), L"Places");
        map.GetRuleLayer(0)->penWidth = 3;
    }
    std::string written;
    ASSERT_TRUE(files::ReadBinaryFile(path, written));
    EXPECT_EQ(written, "Roads:highway=*;2,0,3,3,0,0,-1,10000000\r\nPlaces:place=*;1,0,0,1,0,0,-1,1\r\n");

    // Rules whose settings did not change leave the file as the user wrote it.
    const std::string own = "Roads:highway=*;2,0,3,3,0,0,-1,10000000\n\n(a note without a colon)\n";
    osm_test::WriteDeviceFile(path, own);
    { Osm::Map map(nullptr); }
    ASSERT_TRUE(files::ReadBinaryFile(path, written));
    EXPECT_EQ(written, own);
}

} // namespace
