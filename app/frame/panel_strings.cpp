/*
 * Ties each PanelText to its string-table id by position and keeps the loaded text under the same
 * index. A new text needs its id at the matching place in kIds; until Load has run, every text is
 * empty.
 */
#include "app/frame/panel_strings.h"

#include "platform/ui/resources.h"

namespace {

// In the order of PanelText.
constexpr std::array<int, PanelStrings::kCount> kIds = {
    546, 547, 452, 548, 549, 532, 533, 550, 133, 551, 552, 553, 534, 535, 554, 555, 525, 543, 303, 274, 526,
    538, 527, 528, 541, 542, 539, 540, 375, 376, 831, 832, 530, 531, 544, 545, 57345, 557, 561, 529, 837, 966};

} // namespace

int PanelStrings::StringId(PanelText text) {
    return kIds[static_cast<size_t>(text)];
}

void PanelStrings::Load() {
    for (size_t i = 0; i < kIds.size(); ++i)
        texts_[i] = ui::LoadString(kIds[i]);
}
