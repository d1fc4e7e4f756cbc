/*
 * Runs a walk as a queue of steps that a timer tries one at a time, so that steps go on while the
 * program sits in a modal loop of its own. A step looks up the live widgets, posts its click or
 * keys to the event queue, and returns true when done or false to be tried again on the next tick.
 * Steps that meet several pages or drop-downs put further steps at the head of the queue. Failed
 * checks are collected and the walk goes on; only a step that waits too long stops it, after which
 * later ticks close what is open.
 */
#include "app/frame/tests/walk/walker.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace walk {

namespace {

// Also the unit of the waiting limit: Run turns seconds into ticks of this length.
constexpr int kTickMs = 40;

bool Shown(const QWidget* w) {
    return w && w->isVisible();
}

// Drops every ampersand, so "&Open" compares equal to "Open". Texts given to the steps must
// therefore be written without any.
QString Plain(QString text) {
    return text.remove('&');
}

// The visible widgets of kind T in `form`, top to bottom, then left to right.
template <class T> std::vector<T*> InOrder(QWidget* form) {
    std::vector<T*> out;
    // findChildren also goes down into windows owned by the form, such as a nested dialog or the
    // popup list of a drop-down. The window test leaves these out, so an index counts only what
    // lies in the form itself.
    for (T* w : form->findChildren<T*>())
        if (w->isVisibleTo(form) && w->window() == form)
            out.push_back(w);
    // Positions are mapped to the form because pos() is relative to each widget's own parent. Rows
    // are told apart by the exact y: a widget at y 41 comes after one at y 40 even when it stands
    // further left.
    std::sort(out.begin(), out.end(), [form](T* a, T* b) {
        QPoint pa = a->mapTo(form, QPoint(0, 0)), pb = b->mapTo(form, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return out;
}

// The top form's `index`-th visible widget of kind T in that order; null when there is none.
template <class T> T* NthOnTop(int index) {
    QWidget* form = TopDialog();
    if (!form)
        return nullptr;
    // The order is built anew on each call, so an index means the form as it is now. `index` must
    // not be negative; one past the end gives null, which the steps take as "not there yet".
    std::vector<T*> found = InOrder<T>(form);
    return index < static_cast<int>(found.size()) ? found[static_cast<std::size_t>(index)] : nullptr;
}

// The open menu the user sees on top: the submenu when one is open.
QMenu* OpenMenu() {
    // The popup list of a drop-down can be the active popup too; the cast turns it into null, so
    // it does not count as a menu.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

// Controls the check looks at: the form's own (labels, buttons, edits, lists...), not the inner
// parts of a compound control.
bool IsControl(const QWidget* w) {
    return w->property("veltraWindow").isValid() || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QLabel*>(w) || qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w);
}

// Content of a scroll area may rightly lie outside its parent, so the place checks would report it
// wrongly. Only ancestors are looked at: a drop-down itself is still checked, the edit inside it
// is not.
bool InsideScrolledPart(const QWidget* w, const QWidget* form) {
    for (const QWidget* p = w->parentWidget(); p && p != form; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QTabBar*>(p))
            return true;
    return false;
}

// The width a one-line text needs in `w`, 0 when the widget shows no such text.
int TextNeed(const QWidget* w) {
    const QFontMetrics m(w->font());
    if (auto* l = qobject_cast<const QLabel*>(w)) {
        // A picture or a text with its own line breaks cannot be judged by the width of one line.
        if (l->text().isEmpty() || !l->pixmap().isNull() || l->text().contains('\n'))
            return 0;
        if (l->wordWrap() && m.height() * 2 <= l->height())
            return 0; // room for a second line
        return m.horizontalAdvance(l->text());
    }
    // Each line of a check box or radio button is measured by itself, as these may carry texts of
    // several lines.
    if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) {
        auto* b = static_cast<const QAbstractButton*>(w);
        const QStringList lines = b->text().split('\n');
        if (b->text().isEmpty())
            return 0;
        // Lack of height is reported through the width: 1048576 px is far more than a control on
        // the screen has, so the caller's comparison with the width fails.
        if (static_cast<int>(lines.size()) * m.lineSpacing() > b->height())
            return 1 << 20; // lines below each other that do not fit
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, m.horizontalAdvance(line));
        // One font height is added for the mark beside the text: lines of 50 and 80 px in a font
        // 16 px high need 96 px.
        return widest + m.height();
    }
    if (auto* b = qobject_cast<const QPushButton*>(w))
        return b->text().isEmpty() ? 0 : m.horizontalAdvance(b->text());
    return 0;
}

} // namespace

// A bar with a single tab is passed over. Tab and EveryPage take null as "not shown yet" and wait.
QTabBar* SheetTabs(QWidget* form) {
    for (QTabBar* t : form->findChildren<QTabBar*>())
        if (t->isVisibleTo(form) && t->window() == form && t->count() > 1)
            return t;
    return nullptr;
}

// Compares the whole text without regard to case. A disabled button is returned as well, so the
// steps test isEnabled themselves and wait until it can be clicked.
QAbstractButton* FindButton(QWidget* form, const QString& text) {
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(form) && b->window() == form && Plain(b->text()).compare(text, Qt::CaseInsensitive) == 0)
            return b;
    return nullptr;
}

// The window type keeps dialogs, popups and tool windows out, and the parent test keeps out
// windows owned by another.
QWidget* MainWindow() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Window && !w->parentWidget())
            return w;
    return nullptr;
}

QWidget* TopDialog() {
    // The active modal window is the top of the program's stack of forms.
    if (QWidget* modal = QApplication::activeModalWidget(); Shown(modal))
        return modal;
    // Reached only when no modal window is active: the last visible dialog in Qt's list is taken.
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowType() == Qt::Dialog)
            found = w;
    return found;
}

// Forms are measured against the main window's client area in global coordinates, not the whole
// desktop. The fixed size stands in while no main window is visible.
QRect ProgramScreen() {
    QWidget* main = MainWindow();
    return main ? QRect(main->mapToGlobal(QPoint(0, 0)), main->size()) : QRect(0, 0, 480, 640);
}

// The folder is made with its parents first, because saving an image does not create directories.
Walker::Walker(std::string shotFolder, std::string name) : folder_(std::move(shotFolder)), name_(std::move(name)) {
    QDir().mkpath(QString::fromStdString(folder_));
}

// The timer belongs to the thread, not to `loop`, so it also fires inside the modal loops the
// program starts on top of this one. Failures are not cleared here: after a failed run, a later
// Run on the same object returns false too.
bool Walker::Run(Steps steps, int stepSeconds) {
    todo_.assign(steps.begin(), steps.end());
    done_ = false;
    waited_ = 0;
    // The default of 60 seconds gives 60 * 1000 / 40 = 1500 ticks.
    stepTicks_ = stepSeconds * 1000 / kTickMs;
    QEventLoop loop;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        Tick();
        // The loop is left only when no dialog or menu is open, since their own loops run on top
        // of it and must return first. A pending `abort_` holds it as well, until Tick has called
        // it.
        if (done_ && !TopDialog() && !OpenMenu() && !abort_)
            loop.quit();
    });
    timer.start(kTickMs);
    loop.exec();
    return failures_.empty();
}

// Meant to be called from a running step, which Tick has already taken off the queue: with B
// waiting, inserting x and y gives x, y, B. Such a step must return true, or it is queued again
// and unfolds a second time.
void Walker::Insert(Steps steps) {
    todo_.insert(todo_.begin(), steps.begin(), steps.end());
}

// Only records the message; the walk goes on, so one run can report several failures.
void Walker::Fail(const std::string& message) {
    failures_.push_back(message);
}

void Walker::Expect(bool condition, const std::string& message) {
    if (!condition)
        Fail(message);
}

// Returns true when an unasked box is up, which tells Tick that the step was held up by the box
// and that this tick is not to be counted as waiting.
bool Walker::AnswerStrayBox() {
    auto* box = qobject_cast<QMessageBox*>(TopDialog());
    if (!box || expectBox_)
        return false;
    // A box the walk did not ask for: noted, and answered as a user does, with its default button.
    boxes_.push_back(box->text().toStdString());
    // Without a default button the first one is used; value(0) gives null for an empty list.
    QAbstractButton* answer =
        box->defaultButton() ? static_cast<QAbstractButton*>(box->defaultButton()) : box->buttons().value(0);
    if (answer)
        PostClick(answer);
    return true;
}

void Walker::Tick() {
    // One thing is closed per tick, the menu before the dialog, so that the loop of each can
    // return before the next is looked up. `abort_` is called when nothing is left open.
    if (done_) {
        // After a failure: close what is still open so that every modal loop returns, then end the
        // program.
        if (QMenu* m = OpenMenu())
            m->close();
        else if (QWidget* d = TopDialog())
            d->close();
        else if (abort_) {
            // Taken out and cleared before the call, so that a tick arriving while `end` runs
            // cannot call it again, and Run sees it empty afterwards.
            auto end = std::move(abort_);
            abort_ = nullptr;
            end();
        }
        return;
    }
    // Noticed one tick after the last step finished, which gives input posted by that step its
    // turn in the event loop.
    if (todo_.empty()) {
        done_ = true;
        return;
    }
    // Worked on as a copy and taken off the queue, because the step may call Insert and change the
    // queue while it runs.
    Step step = todo_.front();
    todo_.pop_front();
    // True when the step's name begins with "message box", as ExpectMessageBox names its steps.
    // The wording matters: under another name the box would be answered as a stray one before the
    // step found its text.
    expectBox_ = step.what.rfind("message box", 0) == 0;
    bool finished = step.run(*this);
    // The waiting limit applies to each step, not to the whole walk.
    if (finished) {
        waited_ = 0;
        return;
    }
    todo_.push_front(step);
    // Asked only after the step has had its try, so a Button step can answer a box itself.
    if (!expectBox_ && AnswerStrayBox())
        return;
    // With a limit of 1500 the 1501st counted tick fails. The picture is taken before anything is
    // closed, and of the whole screen, since what blocks the step may lie outside the main window.
    if (++waited_ > stepTicks_) {
        const std::string shot = name_ + "-stuck";
        if (QScreen* s = QGuiApplication::primaryScreen())
            s->grabWindow(0).save(QString::fromStdString(folder_ + "/" + shot + ".png"));
        Fail("waited too long for: " + step.what + " (the screen then: " + shot + ".png)");
        todo_.clear();
        done_ = true;
        // Never left empty here, so a walk without a handler takes the same closing path through
        // Tick.
        abort_ = onAbort_ ? onAbort_ : [] {};
    }
}

// Expect only records, so one pass lists every control that is off the screen, cut by its parent
// or too narrow for its text. `form` must not be null.
void Walker::ShotAndCheck(QWidget* form, const std::string& name) {
    reached_.push_back(name);
    const QRect screen = ProgramScreen();
    if (QScreen* s = QGuiApplication::primaryScreen())
        s->grabWindow(0, screen.x(), screen.y(), screen.width(), screen.height())
            .save(QString::fromStdString(folder_ + "/" + name + ".png"));
    const QRect formRect(form->mapToGlobal(QPoint(0, 0)), form->size());
    Expect(screen.contains(formRect), name + ": the form lies partly off the screen (" + std::to_string(formRect.x()) +
                                          "," + std::to_string(formRect.y()) + " " + std::to_string(formRect.width()) +
                                          "x" + std::to_string(formRect.height()) + ")");
    for (QWidget* w : form->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(form) || !IsControl(w) || InsideScrolledPart(w, form) || w->window() != form)
            continue;
        const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
        // A widget without area shows nothing that could be cut.
        if (r.isEmpty())
            continue;
        const QString label = !w->objectName().isEmpty() ? w->objectName() : w->metaObject()->className();
        // Not null: findChildren gives only descendants, and the test above keeps those whose
        // window is `form`.
        auto* parent = w->parentWidget();
        const QRect parentRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        QString text;
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            text = b->text();
        else if (auto* l = qobject_cast<QLabel*>(w))
            text = l->text();
        const std::string what = name + ": " + label.toStdString() + " \"" + text.toStdString() + "\"";
        Expect(screen.contains(r), what + " lies off the screen (" + std::to_string(r.x()) + "," +
                                       std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
                                       std::to_string(r.height()) + ")");
        // Qt clips a child to its parent, so lying on the screen is not enough: a child 20 px wide
        // at x 90 in a parent 100 px wide shows only half.
        Expect(parentRect.contains(r), what + " is cut by its parent");
        if (int need = TextNeed(w); need > 0)
            Expect(need <= w->width(), what + " shows its text cut (" + std::to_string(need) + " px in " +
                                           std::to_string(w->width()) + ")");
    }
}

// `at` is in the coordinates of `w`. The click is queued even though caller and qApp share a
// thread, and the guarded pointer drops it when the widget is deleted before its turn.
void PostClick(QWidget* w, QPoint at) {
    QPointer<QWidget> target(w);
    QMetaObject::invokeMethod(
        qApp,
        [target, at] {
            if (target)
                QTest::mouseClick(target, Qt::LeftButton, {}, at);
        },
        Qt::QueuedConnection);
}

void PostClick(QWidget* w) {
    PostClick(w, w->rect().center());
}

// Queued and guarded like PostClick. The keys are added to what the widget holds; PostTyping is
// the one that clears a field first.
void PostKeys(QWidget* w, const QString& text) {
    QPointer<QWidget> target(w);
    QMetaObject::invokeMethod(
        qApp,
        [target, text] {
            if (target)
                QTest::keyClicks(target, text);
        },
        Qt::QueuedConnection);
}

// `fn` runs inside the tick, once, and counts as done whatever it did. Input that may open a modal
// loop should be posted from it, not sent directly.
Step Do(std::string what, std::function<void()> fn) {
    return {std::move(what), [fn](Walker&) {
                fn();
                return true;
            }};
}

// The condition is asked again on every tick until it holds, so it should be quick and change
// nothing.
Step WaitFor(std::string what, std::function<bool()> condition) {
    return {std::move(what), [condition](Walker&) { return condition(); }};
}

Step SoftKey(const QString& text) {
    return {"soft key " + text.toStdString(), [text](Walker&) {
                QWidget* form = TopDialog();
                // A message box has no soft keys, so the main window is searched while one is up.
                QWidget* where = form && !qobject_cast<QMessageBox*>(form) ? form : MainWindow();
                if (!where || OpenMenu())
                    return false;
                QAbstractButton* key = FindButton(where, text);
                // A form without this key leaves it to the main window.
                if (!key && where != MainWindow() && MainWindow())
                    key = FindButton(MainWindow(), text);
                if (!key || !key->isEnabled())
                    return false;
                PostClick(key);
                return true;
            }};
}

// The text must match exactly, case included. Clicking a row with a submenu makes that the active
// popup, so the next MenuItem step searches there. A disabled row is waited for, not reported.
Step MenuItem(const QString& text) {
    return {"menu row " + text.toStdString(), [text](Walker&) {
                QMenu* menu = OpenMenu();
                if (!menu)
                    return false;
                for (QAction* a : menu->actions()) {
                    if (Plain(a->text()) != text)
                        continue;
                    if (!a->isEnabled())
                        return false;
                    PostClick(menu, menu->actionGeometry(a).center());
                    return true;
                }
                return false;
            }};
}

// An empty title accepts any form. Message boxes are left out, and an open menu is waited for
// because it would cover the form in the picture.
Step Form(const QString& title, std::string shot) {
    return {"form " + title.toStdString(), [title, shot](Walker& w) {
                QWidget* form = TopDialog();
                if (!form || qobject_cast<QMessageBox*>(form) || OpenMenu() ||
                    (!title.isEmpty() && !form->windowTitle().startsWith(title)))
                    return false;
                // Lets pending layout and paint events run before the grab.
                QTest::qWait(0);
                w.ShotAndCheck(form, shot);
                return true;
            }};
}

// Takes several ticks: each scrolls or clicks once and returns false, and the step is done only
// when a later tick finds the tab current.
Step Tab(const QString& text) {
    return {"tab " + text.toStdString(), [text](Walker&) {
                QWidget* form = TopDialog();
                QTabBar* tabs = form ? SheetTabs(form) : nullptr;
                if (!tabs)
                    return false;
                for (int i = 0; i < tabs->count(); ++i) {
                    if (Plain(tabs->tabText(i)) != text)
                        continue;
                    if (tabs->currentIndex() == i)
                        return true;
                    QRect r = tabs->tabRect(i);
                    if (!tabs->rect().contains(r)) {
                        // Out of view: the scroll arrow towards it, as a user does.
                        auto arrows = tabs->findChildren<QToolButton*>();
                        // The left edge tells the direction: a tab at x -30 needs the left arrow,
                        // one at x 180 that runs past the right end needs the other. The next tick
                        // measures again and clicks once more if needed.
                        for (QToolButton* arrow : arrows)
                            if (arrow->isVisible() && arrow->isEnabled() &&
                                ((r.left() < 0) == (arrow->arrowType() == Qt::LeftArrow))) {
                                PostClick(arrow);
                                return false;
                            }
                        return false;
                    }
                    PostClick(tabs, r.center());
                    return false; // done once the page is current
                }
                return false;
            }};
}

Step EveryPage(std::string shot, bool pickCombos) {
    return {"every page of " + shot, [shot, pickCombos](Walker& w) {
                QWidget* form = TopDialog();
                QTabBar* tabs = form ? SheetTabs(form) : nullptr;
                if (!tabs)
                    return false;
                Steps steps;
                // For `shot` "setup" and two tabs this queues: tab one, grab setup-1, its
                // drop-downs, tab two, grab setup-2, its drop-downs. Pages are reached by text, so
                // the tab texts have to differ.
                for (int i = 0; i < tabs->count(); ++i) {
                    const QString text = Plain(tabs->tabText(i));
                    const std::string page = shot + "-" + std::to_string(i + 1);
                    steps.push_back(Tab(text));
                    steps.push_back({"grab " + page, [page](Walker& w) {
                                         QTest::qWait(0);
                                         w.ShotAndCheck(TopDialog(), page);
                                         return true;
                                     }});
                    // Unfolds only when its turn comes, with the page already current, and so
                    // finds that page's drop-downs.
                    if (pickCombos)
                        steps.push_back(EveryCombo(page));
                }
                w.Insert(steps);
                return true;
            }};
}

Step PickCombo(int index, const QString& row) {
    struct State {
        bool opened = false;
        bool pointed = false;
        QElapsedTimer since;
    };
    // Tick copies the step on every try, so the progress is kept in shared state that all copies
    // see. It is never reset, which makes each PickCombo step good for one pick.
    auto state = std::make_shared<State>();
    return {"pick " + row.toStdString() + " in drop-down " + std::to_string(index), [index, row, state](Walker& w) {
                // One stage per tick: open the list, wait until it shows, point at the row, wait,
                // click.
                QComboBox* combo = NthOnTop<QComboBox>(index);
                if (!combo)
                    return false;
                QAbstractItemView* view = combo->view();
                if (!state->opened) {
                    if (!combo->isEnabled())
                        return false;
                    PostClick(combo);
                    state->opened = true;
                    return false;
                }
                if (!view->isVisible())
                    return false;
                // Compares the whole text without regard to case. A missing row cannot be cured by
                // waiting, so it fails at once and hides the list to let the walk go on.
                const int at = combo->findText(row, Qt::MatchFixedString);
                if (at < 0) {
                    w.Fail("drop-down " + std::to_string(index) + " has no row " + row.toStdString());
                    view->window()->hide();
                    return true;
                }
                QModelIndex item = view->model()->index(at, combo->modelColumn(), view->rootIndex());
                if (!state->pointed) {
                    // The user points at the row first; the list takes no tap until the tap that
                    // opened it is over.
                    view->scrollTo(item);
                    QTest::mouseMove(view->viewport(), view->visualRect(item).center());
                    state->pointed = true;
                    state->since.start();
                    return false;
                }
                // Counted from the pointing: with a double-click interval of 400 ms the click
                // waits for 450 ms, so it is not paired with the one that opened the list.
                if (state->since.elapsed() < QApplication::doubleClickInterval() + 50)
                    return false;
                PostClick(view->viewport(), view->visualRect(item).center());
                return true;
            }};
}

Step EveryCombo(std::string shot) {
    return {"every drop-down of " + shot, [shot](Walker& w) {
                QWidget* form = TopDialog();
                if (!form)
                    return false;
                Steps steps;
                std::vector<QComboBox*> combos = InOrder<QComboBox>(form);
                // `i` counts the skipped drop-downs too, because PickCombo finds its target by the
                // place among all visible ones.
                for (std::size_t i = 0; i < combos.size(); ++i) {
                    QComboBox* c = combos[i];
                    if (!c->isEnabled() || c->count() < 2)
                        continue;
                    // The row after the current one, wrapping at the end: of three rows, 2 leads
                    // to 0. With no current row (-1) the target is 1.
                    const int target = (std::max(0, c->currentIndex()) + 1) % c->count();
                    const QString row = c->itemText(target);
                    // Guarded, as the pick may make the program rebuild the form before the check
                    // runs.
                    QPointer<QComboBox> combo(c);
                    steps.push_back(PickCombo(static_cast<int>(i), row));
                    steps.push_back({"drop-down " + std::to_string(i) + " of " + shot + " shows " + row.toStdString(),
                                     [combo, row, target, shot, i](Walker& w) {
                                         if (!combo)
                                             return true; // the pick changed the form
                                         if (combo->view()->isVisible())
                                             return false;
                                         w.Expect(combo->currentIndex() == target && combo->currentText() == row,
                                                  shot + ": drop-down " + std::to_string(i) + " shows \"" +
                                                      combo->currentText().toStdString() + "\" after a pick of \"" +
                                                      row.toStdString() + "\"");
                                         return true;
                                     }});
                }
                w.Insert(steps);
                return true;
            }};
}

// Searches the top dialog only, message boxes included, and unlike SoftKey does not turn to the
// main window.
Step Button(const QString& text) {
    return {"button " + text.toStdString(), [text](Walker&) {
                QWidget* form = TopDialog();
                if (!form || OpenMenu())
                    return false;
                QAbstractButton* b = FindButton(form, text);
                if (!b || !b->isEnabled())
                    return false;
                PostClick(b);
                return true;
            }};
}

namespace {
void PostTyping(QLineEdit* e, const QString& text) {
    QPointer<QLineEdit> target(e);
    QMetaObject::invokeMethod(
        qApp,
        [target, text] {
            if (!target)
                return;
            // Typed on the hardware keyboard: a tap on the field would open the program's large
            // on-screen keyboard instead.
            target->setFocus(Qt::TabFocusReason);
            // Selecting all and deleting comes first, so an empty `text` leaves the field empty.
            QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(target, Qt::Key_Backspace);
            QTest::keyClicks(target, text);
        },
        Qt::QueuedConnection);
}

Step TypeIntoEdit(int index, const QString& text, bool ofDropDown) {
    return {"type " + text.toStdString() + " into edit " + std::to_string(index), [index, text, ofDropDown](Walker&) {
                QWidget* form = TopDialog();
                if (!form)
                    return false;
                std::vector<QLineEdit*> edits;
                // Only enabled edits of the wanted kind are counted, in screen order. With a plain
                // edit, an editable drop-down and another plain edit, index 1 means the last one
                // when `ofDropDown` is false.
                for (QLineEdit* e : InOrder<QLineEdit>(form))
                    if ((qobject_cast<QComboBox*>(e->parentWidget()) != nullptr) == ofDropDown && e->isEnabled())
                        edits.push_back(e);
                if (index >= static_cast<int>(edits.size()))
                    return false;
                PostTyping(edits[static_cast<std::size_t>(index)], text);
                return true;
            }};
}
} // namespace

Step TypeInto(int index, const QString& text) {
    return TypeIntoEdit(index, text, false);
}

Step TypeIntoDropDown(int index, const QString& text) {
    return TypeIntoEdit(index, text, true);
}

Step ClickRow(int list, int row) {
    return {"row " + std::to_string(row) + " of list " + std::to_string(list), [list, row](Walker&) {
                QAbstractItemView* view = NthOnTop<QAbstractItemView>(list);
                if (!view)
                    return false;
                // The index is invalid while the list has no such row, so the step waits for the
                // list to fill. The row must already be in view, as nothing scrolls to it.
                const QModelIndex item = view->model()->index(row, 0, view->rootIndex());
                if (!item.isValid())
                    return false;
                PostClick(view->viewport(), view->visualRect(item).center());
                return true;
            }};
}

// Passes at once when no such dialog is open, so it belongs after a step that has seen the form.
// An empty title waits until no dialog is visible.
Step Closed(const QString& title) {
    return {"closing of " + title.toStdString(), [title](Walker&) {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && w->windowType() == Qt::Dialog &&
                        (title.isEmpty() || w->windowTitle().startsWith(title)))
                        return false;
                return true;
            }};
}

Step ExpectMessageBox(const QString& text, const QString& button) {
    return {"message box " + text.toStdString(), [text, button](Walker&) {
                // A box with another text is not answered by the walk during this step; the step
                // waits until it is gone or the time is up.
                auto* box = qobject_cast<QMessageBox*>(TopDialog());
                if (!box || !box->text().contains(text))
                    return false;
                for (QAbstractButton* b : box->buttons())
                    if (Plain(b->text()).compare(button, Qt::CaseInsensitive) == 0) {
                        PostClick(b);
                        return true;
                    }
                return false;
            }};
}

} // namespace walk
