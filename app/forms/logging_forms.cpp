#include "app/forms/logging_forms.h"

#include "app/forms/stand_in_form.h"

namespace {
constexpr int kSecondTimer = 1;
}

CSurveyLogSheet::CSurveyLogSheet(int mode, int type, int kind, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Log"), parent), surveyMode(mode), surveyType(type), jobKind(kind) {}

CStaticSurveyDlg::CStaticSurveyDlg(int secs, std::function<void()> onTick, ui::Window* parent)
    : ui::Dialog(forms::StandInTemplate(L"Static"), parent), seconds(secs), onTick_(std::move(onTick)) {}

bool CStaticSurveyDlg::OnInitDialog() {
    SetTimer(kSecondTimer, 1000);
    return ui::Dialog::OnInitDialog();
}

void CStaticSurveyDlg::OnTimer(int id) {
    if (id != kSecondTimer || IsEnded())
        return;
    ++elapsed;
    if (onTick_)
        onTick_();
    if (elapsed >= seconds && !IsEnded()) {
        KillTimer(kSecondTimer);
        EndDialog(ui::IdOk);
    }
}
