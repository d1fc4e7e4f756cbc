// The rules file on arbitrary bytes: reading must end, and a file the program wrote reads back as
// the same rules. The format's own scan takes blanks after each record's numbers (the "\n" of
// ",%d,...,%d\n"), so a rule after the first whose layer name begins with a blank cannot come back
// whole; only rule lists without such a name are compared.
#include <cstddef>
#include <cstdint>
#include <cwctype>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/storage/osm/osm_rule.h"
#include "app/storage/osm/osm_storage.h"
#include "platform/files/file_modes.h"
#include "platform/text/code_page.h"
#include "tests/support/fuzz_check.h"

namespace {

class NoHost : public Osm::Host {
public:
    bool GetMatched(std::size_t, Osm::ElementId&, int&) override { return false; }
    const MapPoint* GetNode(Osm::ElementId) override { return nullptr; }
    Osm::Way* GetWay(Osm::ElementId) override { return nullptr; }
    const Osm::Element& GetTags(int, Osm::ElementId) override { return none_; }

private:
    Osm::Element none_;
};

// The text the file's bytes read as (ANSI text mode).
std::wstring FileText(std::string_view bytes) {
    return text::AnsiToWide(files::FromAnsiTextBytes(bytes));
}

std::vector<std::wstring> Describe(const std::vector<std::unique_ptr<Osm::Rule>>& rules) {
    std::vector<std::wstring> out;
    for (const auto& rule : rules) {
        Osm::Layer& l = *rule->GetLayer();
        std::wstring line = rule->LayerName() + L'\x1f' + rule->Key() + L'\x1f' + rule->Value();
        for (int n : {l.GetStorage()->GetGeometryType(), l.symbolIndex, l.colorIndex, l.penWidth, l.penStyle,
                      l.fillPattern, l.labelField, l.visibilityLimit})
            line += L'\x1f' + std::to_wstring(n);
        out.push_back(line);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    NoHost host;
    std::vector<std::unique_ptr<Osm::Rule>> rules;
    std::vector<std::unique_ptr<Osm::Layer>> layers;
    Osm::ReadRules(FileText(std::string_view(reinterpret_cast<const char*>(data), size)), &host, rules, layers);
    fuzz_support::Check(rules.size() == layers.size());
    for (std::size_t i = 1; i < rules.size(); ++i)
        if (std::iswspace(static_cast<wint_t>(rules[i]->LayerName()[0])))
            return 0;
    const std::string written = files::ToAnsiTextBytes(text::WideToAnsi(Osm::WriteRules(rules)));
    std::vector<std::unique_ptr<Osm::Rule>> again;
    std::vector<std::unique_ptr<Osm::Layer>> againLayers;
    Osm::ReadRules(FileText(written), &host, again, againLayers);
    fuzz_support::Check(Describe(again) == Describe(rules));
    return 0;
}
