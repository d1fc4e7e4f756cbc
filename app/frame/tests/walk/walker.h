// Drives the program's real widgets the way a user does: clicks on soft keys, menu rows, tabs,
// combo rows and buttons at their places on the screen, keys typed into the focused control. The
// program runs its own modal loops (menus, dialogs, message boxes), so a walk is a list of steps
// that a timer runs inside whatever loop is current; each step waits for what it needs (a window, a
// menu) and a step that waits too long fails the walk. Each page reached is grabbed to PNG and
// checked for controls that lie off the screen or are cut.
#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class QWidget;
class QComboBox;
class QTabBar;
class QAbstractButton;

namespace walk {

class Walker;

// One step: false to be run again on the next tick (waiting), true when it is done.
struct Step {
    std::string what;
    std::function<bool(Walker&)> run;
};
using Steps = std::vector<Step>;

// The program's windows as they are on the screen.
QWidget* MainWindow();
// The topmost visible dialog (a form, a message box or a file dialog), null when none.
QWidget* TopDialog();
QRect ProgramScreen();
// The tabs of `form`'s sheet (null when it has one page or none), and its button with `text`.
QTabBar* SheetTabs(QWidget* form);
QAbstractButton* FindButton(QWidget* form, const QString& text);

class Walker {
public:
    // Grabs go into `shotFolder`; `name` names the grab of a walk that got stuck.
    Walker(std::string shotFolder, std::string name);
    // Runs the steps until all are done, or one waited longer than `stepSeconds` (a failure).
    bool Run(Steps steps, int stepSeconds = 60);
    // Puts steps before the remaining ones (a step that unfolds into the steps of what it found).
    void Insert(Steps steps);
    void Fail(const std::string& message);
    // What ends the program when a step waited too long (its own loop would go on).
    void SetAbort(std::function<void()> end) { onAbort_ = std::move(end); }
    const std::vector<std::string>& Failures() const { return failures_; }
    // Every window title the walk grabbed, in order; and message boxes it answered on its own.
    const std::vector<std::string>& Reached() const { return reached_; }
    const std::vector<std::string>& UnexpectedBoxes() const { return boxes_; }

    // Grabs the program's screen to <folder>/<name>.png and checks `form`'s controls.
    void ShotAndCheck(QWidget* form, const std::string& name);
    void Expect(bool condition, const std::string& message);

private:
    void Tick();
    bool AnswerStrayBox();
    std::string folder_, name_;
    std::deque<Step> todo_;
    std::vector<std::string> failures_, reached_, boxes_;
    int waited_ = 0;
    int stepTicks_ = 0;
    bool done_ = false;
    bool expectBox_ = false;
    std::function<void()> onAbort_, abort_;
};

// Input, posted so that a click that opens a modal loop runs from the event loop, not inside a step.
void PostClick(QWidget* w, QPoint at);
void PostClick(QWidget* w);
void PostKeys(QWidget* w, const QString& text);

// Steps.
Step Do(std::string what, std::function<void()> fn);
Step WaitFor(std::string what, std::function<bool()> condition);
// A soft key of the main window, or of the topmost form that has soft keys.
Step SoftKey(const QString& text);
// A row of the open menu (a submenu opens on the way).
Step MenuItem(const QString& text);
// Waits for a form whose title starts with `title`, grabs it and checks it.
Step Form(const QString& title, std::string shot);
// Clicks every tab of the top form's sheet in turn: each page grabbed, checked and its combos
// picked once (`pickCombos`).
Step EveryPage(std::string shot, bool pickCombos = true);
// Every enabled drop-down on the top form's visible page: opened by a click, a row other than the
// current clicked, and the pick checked to have taken at once.
Step EveryCombo(std::string shot);
// Opens the combo whose label or current text matches and clicks the row `row` (its text).
Step PickCombo(int index, const QString& row);
// The top form's tab with this text.
Step Tab(const QString& text);
// A push button, check box or soft key of the top form by its text ("ok", "Cancel", "Next >").
Step Button(const QString& text);
// Types into the top form's `index`-th edit (in the order of the form's focus chain), replacing it.
Step TypeInto(int index, const QString& text);
// Types into the edit of the top form's `index`-th editable drop-down.
Step TypeIntoDropDown(int index, const QString& text);
// A row of the top form's `list`-th list (top to bottom, drop-down lists not counted) clicked.
Step ClickRow(int list, int row);
// The top form is closed (the form with `title` is gone).
Step Closed(const QString& title);
// A message box containing `text` is up: its button `button` is clicked.
Step ExpectMessageBox(const QString& text, const QString& button);

} // namespace walk
