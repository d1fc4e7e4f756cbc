// ShowInputPanel: the soft input panel for the edit boxes of forms when the large keyboard is off.
// It lowers only a panel that this program raised; one the user raised stays up.
#pragma once

void ShowInputPanel(bool show);
