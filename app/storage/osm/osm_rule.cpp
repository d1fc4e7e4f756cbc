/*
 * Sorts elements into layers and turns rules into text and back. Match checks the kind, then the
 * tags, and on a hit Accept adds the id to the layer's storage, so asking is also storing.
 * ReadRules steps a Scanner through the text and builds each layer before the rule that points to
 * it; WriteRules writes the layers' current settings. Rules hold plain pointers, so the layers
 * must live as long as the rules are used.
 */
#include "app/storage/osm/osm_rule.h"

#include <climits>
#include <cwctype>

#include "app/storage/osm/osm_storage.h"

namespace Osm {

Rule::Rule(const std::wstring& layerName, const std::wstring& key, const std::wstring& value, Layer* layer)
    : layerName_(layerName), key_(key), value_(value), layer_(layer) {}

// Node and point share a number, as do way and line, so equality covers both; areas are made from
// ways too and need their own case.
bool Rule::AcceptsKind(int kind) {
    const int type = layer_->GetStorage()->GetGeometryType();
    return kind == type || (kind == kWay && type == kGeometryArea);
}

bool Rule::Accept(ElementId id) {
    layer_->OsmStorage().AppendFeature(id);
    return true;
}

bool Rule::Match(ElementId id, int kind, const Element& tags) {
    if (!AcceptsKind(kind))
        return false;
    // Returning at the first hit keeps an element with two matching tags from being appended
    // twice.
    for (const TagView tag : tags)
        if (tag.key == key_ && tag.value == value_)
            return Accept(id);
    return false;
}

std::wstring Rule::Write() {
    Layer& layer = *layer_;
    std::wstring line = layerName_ + L':' + key_ + L'=' + value_ + L';';
    // The order must stay that of ReadRules, type first and then its settings array, because the
    // file tells the numbers apart by position alone.
    const int numbers[8] = {layer.GetStorage()->GetGeometryType(),
                            layer.symbolIndex,
                            layer.colorIndex,
                            layer.penWidth,
                            layer.penStyle,
                            layer.fillPattern,
                            layer.labelField,
                            layer.visibilityLimit};
    for (int i = 0; i < 8; ++i) {
        if (i > 0)
            line += L',';
        line += std::to_wstring(numbers[i]);
    }
    line += L'\n';
    return line;
}

// With "*" as the base's value, the inherited Write gives a record that ReadRules turns into a
// TagRule again.
TagRule::TagRule(const std::wstring& layerName, const std::wstring& key, Layer* layer)
    : Rule(layerName, key, L"*", layer), tagKey_(key) {}

bool TagRule::Match(ElementId id, int kind, const Element& tags) {
    if (!AcceptsKind(kind))
        return false;
    for (const TagView tag : tags)
        if (tag.key == tagKey_)
            return Accept(id);
    return false;
}

namespace {

// The C runtime's stream scanning, over the whole file's text: what a directive consumed stays
// consumed when a later one fails.
class Scanner {
public:
    explicit Scanner(const std::wstring& text) : text_(text) {}

    bool AtEnd() const { return at_ >= text_.size(); }
    std::size_t Position() const { return at_; }
    void SetPosition(std::size_t at) { at_ = at; }

    // "%N[^stop]": 1 to N characters other than `stop`. A NUL among them is kept (the runtime's C
    // string would end there, leaving a field that can be empty and then never written back).
    bool Set(wchar_t stop, std::size_t most, std::wstring& out) {
        const std::size_t from = at_;
        // The stop character is left for Literal. A 257-character name yields 256 here, and the
        // Literal that follows then fails on the last one.
        while (at_ < text_.size() && at_ - from < most && text_[at_] != stop)
            ++at_;
        if (at_ == from)
            return false;
        out.assign(text_, from, at_ - from);
        return true;
    }
    // A literal character of the format.
    bool Literal(wchar_t c) {
        if (AtEnd() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }
    // White space of the format: any run of blanks, none included.
    void Blanks() {
        while (!AtEnd() && std::iswspace(static_cast<wint_t>(text_[at_])))
            ++at_;
    }
    // "%d": blanks, an optional sign, at least one digit; a value beyond 32 bits saturates.
    bool Integer(int& out) {
        Blanks();
        bool negative = false;
        if (!AtEnd() && (text_[at_] == L'+' || text_[at_] == L'-')) {
            negative = text_[at_] == L'-';
            ++at_;
        }
        long long value = 0;
        std::size_t digits = 0;
        // Growth stops once the value passes INT_MAX, well inside 64 bits, while the remaining
        // digits are still consumed: 99999999999 stays at 9999999999 and becomes INT_MAX below,
        // and -2147483648 comes through exactly.
        for (; !AtEnd() && text_[at_] >= L'0' && text_[at_] <= L'9'; ++at_, ++digits)
            if (value <= INT_MAX)
                value = value * 10 + (text_[at_] - L'0');
        if (digits == 0)
            return false;
        if (negative)
            value = -value;
        out = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
        return true;
    }

private:
    const std::wstring& text_;
    std::size_t at_ = 0;
};

constexpr std::size_t kFieldLength = 256;

} // namespace

void ReadRules(const std::wstring& text, Host* host, std::vector<std::unique_ptr<Rule>>& rules,
               std::vector<std::unique_ptr<Layer>>& layers) {
    Scanner scan(text);
    while (!scan.AtEnd()) {
        // A failing head may already have run over several line ends, so the skip below searches
        // from the record's beginning.
        const std::size_t start = scan.Position();
        std::wstring name, key, value;
        int type = 0;
        const bool head = scan.Set(L':', kFieldLength, name) && scan.Literal(L':') &&
                          scan.Set(L'=', kFieldLength, key) && scan.Literal(L'=') &&
                          scan.Set(L';', kFieldLength, value) && scan.Literal(L';') && scan.Integer(type);
        if (!head) {
            // Nothing usable here: on past the first line end of the record.
            const std::size_t end = text.find(L'\n', start);
            scan.SetPosition(end == std::wstring::npos ? text.size() : end + 1);
            continue;
        }
        auto layer = std::make_unique<Layer>(name, type, host);
        int* const settings[7] = {&layer->symbolIndex, &layer->colorIndex, &layer->penWidth,       &layer->penStyle,
                                  &layer->fillPattern, &layer->labelField, &layer->visibilityLimit};
        int read = 0;
        // Stops at the first setting that does not scan: "2,0,3" and a line end give type 2,
        // symbolIndex 0 and colorIndex 3, and the other five keep what the layer was made with.
        while (read < 7 && scan.Literal(L',') && scan.Integer(*settings[read]))
            ++read;
        if (read == 7)
            scan.Blanks();
        if (value == L"*")
            rules.push_back(std::make_unique<TagRule>(name, key, layer.get()));
        else
            rules.push_back(std::make_unique<Rule>(name, key, value, layer.get()));
        // Moved only after the rule has taken its pointer; the Layer itself stays at the same
        // address.
        layers.push_back(std::move(layer));
    }
}

std::wstring WriteRules(const std::vector<std::unique_ptr<Rule>>& rules) {
    std::wstring text;
    for (const auto& rule : rules)
        text += rule->Write();
    return text;
}

} // namespace Osm
