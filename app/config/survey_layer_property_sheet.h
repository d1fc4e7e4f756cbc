// The property sheet of a survey layer: the document sets its layer and shows it. Until its pages
// come, the form shows its caption with OK and Cancel and changes nothing.
#pragma once

#include <string>

#include "platform/ui/dialog.h"

class VectorLayer;

class CSurveyLayerPropertySheet : public ui::Dialog {
public:
    explicit CSurveyLayerPropertySheet(const std::wstring& title, ui::Window* parent = nullptr);

    VectorLayer* layer = nullptr; // not owned
};
