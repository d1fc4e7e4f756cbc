/*
 * Builds the Qt widgets behind the control classes and implements those classes on top of them.
 * Control::Create fills a ControlTemplate, CreateAnyControlWidget turns it into a widget, and the
 * widget is then bound to the control object. After that the methods look the widget up through
 * As<T> and fall back to a neutral result when there is none of the right type. State Qt has no
 * place for is kept in dynamic properties on the widget. Qt signals from user actions are passed
 * to WindowImpl::Notify, while setters that would set off such a signal usually block it. The
 * ByUser methods imitate a user's action and do send the notices.
 */
#include "platform/ui/buttons.h"
#include "platform/ui/combo_box.h"
#include "platform/ui/edit.h"
#include "platform/ui/list_box.h"
#include "platform/ui/list_view.h"
#include "platform/ui/month_calendar.h"
#include "platform/ui/qt_private.h"
#include "platform/ui/range_controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/static_controls.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QTabBar>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace detail {

namespace {

// Holds the group number that SetRadioGroup writes and UncheckGroupSiblings compares.
const char* kGroupProperty = "veltraGroup";
// Set from the NOTIFY flag when a label is made. A label without the property reads as false and
// stays silent.
const char* kNotifyProperty = "veltraNotify";

// A label that reports taps when its template asks for it (NOTIFY).
class TapLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Only the left button reports. Qt delivers a double tap as release, double click, release, so
    // the owner gets Clicked, DoubleClicked and Clicked again.
    void mouseReleaseEvent(QMouseEvent* e) override {
        QLabel::mouseReleaseEvent(e);
        if (property(kNotifyProperty).toBool() && e->button() == Qt::LeftButton)
            WindowImpl::Notify(this, ui::Notify::Clicked);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        QLabel::mouseDoubleClickEvent(e);
        if (property(kNotifyProperty).toBool())
            WindowImpl::Notify(this, ui::Notify::DoubleClicked);
    }
};

// A combo box that reports its list opening and closing.
// A check box or radio button takes a tap anywhere on its control, as on the handheld; Qt's own
// take it on the mark and the text only, so a tap right of a short text went nowhere.
template <class Base> class WholeTapButton : public Base {
public:
    using Base::Base;

protected:
    // Qt asks this on press and on release to decide whether the button is hit. The rectangle is
    // in the widget's own coordinates, as is the point.
    bool hitButton(const QPoint& at) const override { return this->rect().contains(at); }
};

// QComboBox has no signal for its list opening or closing, so the two virtual methods that do it
// are overridden instead.
class NotifyingCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    // True from showPopup until the next hidePopup; ComboBox::GetDroppedState reads it.
    bool dropped = false;
    void showPopup() override {
        // The notice goes out before the list is shown, so a handler can still fill or change the
        // items that are about to appear.
        WindowImpl::Notify(this, ui::Notify::DropDown);
        dropped = true;
        QComboBox::showPopup();
    }
    void hidePopup() override {
        QComboBox::hidePopup();
        // hidePopup can be called with no list open. The flag limits the notice to one CloseUp for
        // each opening.
        if (dropped) {
            dropped = false;
            // The list closes before the row the user tapped becomes the selection: the notice
            // waits until the selection (and its SelChange) is made, so that it reports the pick.
            QMetaObject::invokeMethod(
                this, [this] { WindowImpl::Notify(this, ui::Notify::CloseUp); }, Qt::QueuedConnection);
        }
    }
};

// The up-down control: two arrow buttons; the range and position live in properties.
class SpinWidget : public QWidget {
public:
    // Stacks the two arrows without margins; their expanding size policies let them share whatever
    // height the control is given.
    explicit SpinWidget(QWidget* parent) : QWidget(parent) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        auto* up = new QToolButton(this);
        up->setArrowType(Qt::UpArrow);
        auto* down = new QToolButton(this);
        down->setArrowType(Qt::DownArrow);
        for (QToolButton* b : {up, down})
            b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding), layout->addWidget(b);
        connect(up, &QToolButton::clicked, this, [this] { Step(1); });
        connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    }
    // min may be larger than max: Spin::SetRange stores the pair as given, and StepByUser then
    // counts the other way.
    int min = 0, max = 100, pos = 0;
    // The step goes through the owning Spin, which applies the direction, the limits, the buddy
    // text and the notice. If the widget has no Spin as its owner, the tap does nothing.
    void Step(int delta) {
        if (auto* s = dynamic_cast<Spin*>(WindowImpl::OwnerOf(this)))
            s->StepByUser(delta);
    }
};

QPixmap PixmapOf(const gdi::Bitmap& b) {
    return QPixmap::fromImage(gdi::detail::ImageOf(b));
}

// The template's text carries the resource id in decimal, so "132" loads resource 132. Text that
// is not a number, or an id that loads nothing, gives a null pixmap.
QPixmap ResourcePixmap(const ControlTemplate& t, bool icon) {
    bool ok = false;
    int id = QString::fromStdWString(t.text).toInt(&ok);
    if (!ok)
        return {};
    gdi::Bitmap b = icon ? LoadIconResource(id) : LoadBitmapResource(id);
    return b.IsNull() ? QPixmap() : PixmapOf(b);
}

// Finds the insert position in a list that is already sorted, stopping at the first greater item.
// Equal items are passed over, so a new one goes after them: "PEAR" into {"Apple", "pear"} gives
// 2.
int SortedPosition(const QStringList& items, const QString& text) {
    int i = 0;
    while (i < items.size() && QString::compare(items[i], text, Qt::CaseInsensitive) <= 0)
        ++i;
    return i;
}

// Copies the item texts so that SortedPosition and FindIn can work on combo boxes and list boxes
// alike.
QStringList ComboItems(const QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

QStringList ListItems(const QListWidget* l) {
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// The platform's list search: after `startAfter`, wrapping round, leading or whole text, no case.
int FindIn(const QStringList& items, int startAfter, const std::wstring& text, bool exact) {
    // Empty text is refused up front, because each item starts with an empty string and the prefix
    // search would report a false hit.
    if (text.empty() || items.isEmpty())
        return -1;
    QString needle = Q(text);
    int n = static_cast<int>(items.size());
    // The item at startAfter is tried last. With 4 items and startAfter 2 the order is 3, 0, 1, 2;
    // with startAfter 3, start is 4 and the modulo brings it back to 0. A negative or too large
    // startAfter begins at the top.
    int start = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        int i = (start + k) % n;
        bool hit = exact ? QString::compare(items[i], needle, Qt::CaseInsensitive) == 0
                         : items[i].startsWith(needle, Qt::CaseInsensitive);
        if (hit)
            return i;
    }
    return -1;
}

// The group is made of the radio buttons directly under the same parent with the same group
// property. Buttons without the property compare equal too, so they form one group of their own.
void UncheckGroupSiblings(QAbstractButton* radio) {
    QWidget* parent = radio->parentWidget();
    if (!parent)
        return;
    QVariant group = radio->property(kGroupProperty);
    for (QRadioButton* other : parent->findChildren<QRadioButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (other != radio && other->property(kGroupProperty) == group) {
            // The siblings change silently; only the tapped button reports.
            QSignalBlocker block(other);
            other->setChecked(false);
        }
}

} // namespace

// Gives the text as the program knows it, which may differ from what is drawn. Multi-line text
// comes back with "\r\n" line ends, so "a\nb" in the widget is returned as "a\r\nb". A widget of
// no listed type gives its window title.
QString WidgetText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return e->text();
    if (auto* e = qobject_cast<const QPlainTextEdit*>(w))
        return e->toPlainText().replace('\n', QStringLiteral("\r\n"));
    // A fixed list with nothing selected has no text, while an editable combo gives what stands in
    // its edit field.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return c->isEditable() ? c->currentText() : (c->currentIndex() >= 0 ? c->currentText() : QString());
    if (auto* b = qobject_cast<const QAbstractButton*>(w))
        return b->property("veltraText").isValid() ? b->property("veltraText").toString() : b->text();
    // A label shows its text without the mnemonic mark, so the full text is read from the property
    // that creation and SetWidgetText keep.
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->property("veltraText").isValid() ? l->property("veltraText").toString() : l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w))
        return g->title();
    return w->windowTitle();
}

// The counterpart of WidgetText. Signals are not blocked here, so a changed text in an edit box
// raises textChanged and with it Notify::Change, just as typing does.
void SetWidgetText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The program's text may be longer than the typing limit, as the platform allows.
        int limit = e->property("veltraLimit").isValid() ? e->property("veltraLimit").toInt() : 32767;
        // QLineEdit cuts text to its maximum length, so the maximum is raised before the text is
        // set. With a limit of 5, an 8-character text makes it 8, and a later 3-character text
        // brings it back to 5.
        e->setMaxLength(std::max<int>(limit, static_cast<int>(text.size())));
        e->setText(text);
        e->setMaxLength(std::max<int>(limit, static_cast<int>(text.size())));
        e->setCursorPosition(0); // a long value shows its beginning, as the device's edit does
    } else if (auto* e = qobject_cast<QPlainTextEdit*>(w)) {
        // The widget's document works with plain "\n" line ends; WidgetText turns them back.
        QString t = text;
        e->setPlainText(t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        // Text set by the program does not count as an edit. QLineEdit::setText clears its own
        // modified flag, so both kinds of edit box answer GetModify alike.
        e->document()->setModified(false);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        // A fixed list ignores the text, as it can show only one of its items.
        if (c->isEditable())
            c->setEditText(text);
    } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        // An invalid value removes the property, so that WidgetText falls back to the button's own
        // text rather than an outdated copy.
        b->setProperty("veltraText", QVariant());
        b->setText(text);
        FitWidthToText(b);
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setProperty("veltraText", text);
        l->setText(StripMnemonic(text));
        FitWidthToText(l);
    } else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(StripMnemonic(text));
    else
        w->setWindowTitle(text);
}

// Makes the widget for one template entry. The Qt parent owns it, and each connection uses the
// widget itself as context, so it ends with the widget. ListView and Header give null here;
// CreateAnyControlWidget handles them.
QWidget* CreateControlWidget(const ControlTemplate& t, QWidget* parent, int fontHeight) {
    QString text = Q(t.text);
    switch (t.kind) {
    case ControlKind::Label: {
        auto* l = new TapLabel(parent);
        l->setProperty(kNotifyProperty, t.Has("NOTIFY"));
        l->setProperty("veltraText", text);
        // The property above keeps the unstripped text for WidgetText; only the drawn text loses
        // its mnemonic mark.
        l->setText(t.Has("NOPREFIX") ? text : StripMnemonic(text));
        Qt::Alignment a = t.keyword == "CTEXT"   ? Qt::AlignHCenter
                          : t.keyword == "RTEXT" ? Qt::AlignRight
                                                 : Qt::AlignLeft;
        // For text, CENTERIMAGE centres vertically only and the keyword decides the horizontal
        // side. Pictures, in the next case, are centred both ways.
        l->setAlignment(a | (t.Has("CENTERIMAGE") ? Qt::AlignVCenter : Qt::AlignTop));
        l->setWordWrap(!t.Has("NOWORDWRAP"));
        if (t.Has("BORDER") || t.Has("SUNKEN"))
            l->setFrameStyle(QFrame::Box | QFrame::Plain);
        return l;
    }
    case ControlKind::Icon:
    case ControlKind::Bitmap: {
        auto* l = new TapLabel(parent);
        l->setProperty(kNotifyProperty, t.Has("NOTIFY"));
        QPixmap pm = ResourcePixmap(t, t.kind == ControlKind::Icon);
        // A label whose resource cannot be loaded is still made, so that Picture can fill it
        // later.
        if (!pm.isNull())
            l->setPixmap(pm);
        l->setAlignment(t.Has("CENTERIMAGE") ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
        return l;
    }
    case ControlKind::Button: {
        auto* b = new QPushButton(text, parent);
        // Stops a dialog from treating the button as its default when Enter is pressed, which Qt
        // would otherwise do for push buttons in a dialog.
        b->setAutoDefault(false);
        QObject::connect(b, &QPushButton::clicked, b, [b] { WindowImpl::Notify(b, ui::Notify::Clicked); });
        return b;
    }
    case ControlKind::CheckBox: {
        auto* b = new WholeTapButton<QCheckBox>(text, parent);
        b->setTristate(t.Has("3STATE") || t.keyword == "AUTO3STATE");
        // Qt emits clicked for taps and for click(), not for a state set by the program, so
        // CheckBox::SetCheck raises no notice through it.
        QObject::connect(b, &QCheckBox::clicked, b, [b] { WindowImpl::Notify(b, ui::Notify::Clicked); });
        return b;
    }
    case ControlKind::RadioButton: {
        auto* b = new WholeTapButton<QRadioButton>(text, parent);
        // Qt's own exclusion would join all radio buttons under the parent into one set. Turning
        // it off leaves the grouping to the group property.
        b->setAutoExclusive(false);
        QObject::connect(b, &QRadioButton::clicked, b, [b] {
            // An automatic radio button stays checked when tapped again and clears its group.
            {
                QSignalBlocker block(b);
                // With Qt's exclusion off, the tap has already toggled the button, so a tap on a
                // checked one has just cleared it. This puts the check back.
                b->setChecked(true);
            }
            // The siblings are cleared before the notice, so a handler that reads the group finds
            // only the new choice checked.
            UncheckGroupSiblings(b);
            WindowImpl::Notify(b, ui::Notify::Clicked);
        });
        return b;
    }
    case ControlKind::GroupBox: {
        auto* g = new QGroupBox(StripMnemonic(text), parent);
        // Lets taps through to controls that lie within the frame but are its siblings, not its
        // children.
        g->setAttribute(Qt::WA_TransparentForMouseEvents);
        return g;
    }
    case ControlKind::Edit: {
        if (t.Has("MULTILINE")) {
            auto* e = new QPlainTextEdit(parent);
            // The initial text is set before the signal is connected, so creating the control
            // sends no Change notice.
            e->setPlainText(text);
            e->setReadOnly(t.Has("READONLY"));
            e->setLineWrapMode(t.Has("AUTOHSCROLL") ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [e] { WindowImpl::Notify(e, ui::Notify::Change); });
            return e;
        }
        auto* e = new QLineEdit(text, parent);
        e->setReadOnly(t.Has("READONLY"));
        if (t.Has("PASSWORD"))
            e->setEchoMode(QLineEdit::Password);
        // Accepts digits and the empty text. The edit box owns the validator, and IsDigitsOnly
        // takes its presence as the answer.
        if (t.Has("NUMBER"))
            e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
        if (t.Has("CENTER"))
            e->setAlignment(Qt::AlignHCenter);
        else if (t.Has("RIGHT"))
            e->setAlignment(Qt::AlignRight);
        e->setFrame(!t.Has("NOBORDER"));
        // The case flags are only recorded here; TypeText reads them and converts each character.
        e->setProperty("veltraUpper", t.Has("UPPERCASE"));
        e->setProperty("veltraLower", t.Has("LOWERCASE"));
        // textChanged fires for changes by the program as well as by the user, unlike textEdited.
        QObject::connect(e, &QLineEdit::textChanged, e, [e] { WindowImpl::Notify(e, ui::Notify::Change); });
        return e;
    }
    case ControlKind::ComboBox: {
        auto* c = new NotifyingCombo(parent);
        bool list = t.Has("DROPDOWNLIST");
        c->setEditable(!list);
        // Keeps Enter in the edit field from adding the typed text to the list.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setProperty("veltraSorted", t.Has("SORT"));
        for (const std::wstring& item : t.items) {
            QString s = Q(item);
            // Each item is placed among those already inserted, so "b" then "a" ends as "a", "b".
            // The property set above makes AddString keep that order.
            if (t.Has("SORT"))
                c->insertItem(SortedPosition(ComboItems(c), s), s);
            else
                c->addItem(s);
        }
        // Qt makes the first item added to an empty combo box current; the control should start
        // with no selection.
        c->setCurrentIndex(-1);
        // activated comes from the user's choice only, and also when the same row is picked again.
        QObject::connect(c, &QComboBox::activated, c, [c](int) { WindowImpl::Notify(c, ui::Notify::SelChange); });
        // Only an editable combo box has a line edit. textEdited reports typing but not text set
        // by the program, so SetCurSel and SetWidgetText raise no EditChange.
        if (c->lineEdit()) {
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, c,
                             [c](const QString&) { WindowImpl::Notify(c, ui::Notify::EditChange); });
        }
        (void)fontHeight;
        return c;
    }
    case ControlKind::ListBox: {
        auto* l = new QListWidget(parent);
        // Both multiple-selection flags give the mode in which a tap toggles one row and leaves
        // the others alone.
        l->setSelectionMode(t.Has("MULTISEL") || t.Has("EXTENDEDSEL") ? QAbstractItemView::MultiSelection
                                                                      : QAbstractItemView::SingleSelection);
        l->setProperty("veltraSorted", t.Has("SORT"));
        for (const std::wstring& item : t.items)
            l->addItem(Q(item));
        // itemClicked comes from the user's tap, not from a selection made by code, so
        // ListBox::SetCurSel cannot set it off.
        QObject::connect(l, &QListWidget::itemClicked, l,
                         [l](QListWidgetItem*) { WindowImpl::Notify(l, ui::Notify::SelChange); });
        QObject::connect(l, &QListWidget::itemDoubleClicked, l,
                         [l](QListWidgetItem*) { WindowImpl::Notify(l, ui::Notify::DoubleClicked); });
        return l;
    }
    case ControlKind::TrackBar: {
        auto* s = new QSlider(t.Has("VERTICAL") ? Qt::Vertical : Qt::Horizontal, parent);
        s->setRange(0, 100);
        if (t.Has("AUTOTICKS"))
            s->setTickPosition(QSlider::TicksBelow);
        // Fires only while the thumb is being dragged. The parent's OnScroll comes first, then the
        // Scroll notice; the Change notice has its own connection below.
        QObject::connect(s, &QSlider::sliderMoved, s, [s](int pos) {
            if (Window* p = WindowImpl::ParentOf(s))
                p->OnScroll(WindowImpl::OwnerOf(s), SbThumbTrack, pos);
            WindowImpl::Notify(s, ui::Notify::Scroll);
        });
        // Covers changes of value by any means, which is why TrackBar::SetRange and SetPos block
        // signals.
        QObject::connect(s, &QSlider::valueChanged, s, [s](int) { WindowImpl::Notify(s, ui::Notify::Change); });
        return s;
    }
    case ControlKind::Progress: {
        auto* p = new QProgressBar(parent);
        p->setRange(0, 100);
        // A new QProgressBar is in its reset state, with a value below the minimum. This starts it
        // at 0.
        p->setValue(0);
        p->setTextVisible(false);
        return p;
    }
    case ControlKind::MonthCalendar: {
        auto* c = new QCalendarWidget(parent);
        c->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        c->setGridVisible(false);
        QObject::connect(c, &QCalendarWidget::clicked, c,
                         [c](const QDate&) { WindowImpl::Notify(c, ui::Notify::SelChange); });
        return c;
    }
    case ControlKind::Tab: {
        auto* b = new QTabBar(parent);
        b->setExpanding(false);
        // currentChanged also fires when code adds, removes or selects a tab, so the TabControl
        // methods that do this block it. PickByUser relies on it.
        QObject::connect(b, &QTabBar::currentChanged, b, [b](int) { WindowImpl::Notify(b, ui::Notify::SelChange); });
        return b;
    }
    case ControlKind::Spin:
        return new SpinWidget(parent);
    case ControlKind::ScrollBar: {
        // Without a direction flag the shape decides: a bar 12 wide and 100 high becomes vertical.
        bool vertical = t.Has("VERTICAL") || (!t.Has("HORIZONTAL") && t.rect.Height() > t.rect.Width());
        auto* s = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, parent);
        s->setRange(0, 100);
        // Qt emits actionTriggered after moving the slider position but before taking it over as
        // the value. That gap lets the handler read the proposed position and cancel the move.
        QObject::connect(s, &QScrollBar::actionTriggered, s, [s](int action) {
            // Stays -1 for an action without a scroll code, and such an action is not reported.
            int code = -1;
            switch (action) {
            case QAbstractSlider::SliderSingleStepSub:
                code = SbLineUp;
                break;
            case QAbstractSlider::SliderSingleStepAdd:
                code = SbLineDown;
                break;
            case QAbstractSlider::SliderPageStepSub:
                code = SbPageUp;
                break;
            case QAbstractSlider::SliderPageStepAdd:
                code = SbPageDown;
                break;
            case QAbstractSlider::SliderToMinimum:
                code = SbTop;
                break;
            case QAbstractSlider::SliderToMaximum:
                code = SbBottom;
                break;
            case QAbstractSlider::SliderMove:
                code = SbThumbTrack;
                break;
            default:
                break;
            }
            // Must be read before the position is put back. With value 20 and page step 10, a page
            // down proposes 30; the bar returns to 20 and the owner receives SbPageDown with 30.
            int proposed = s->sliderPosition();
            // The bar reports; the owner moves it.
            s->setSliderPosition(s->value());
            if (auto* bar = dynamic_cast<ScrollBar*>(WindowImpl::OwnerOf(s)); bar && code >= 0)
                bar->ActByUser(static_cast<ScrollCode>(code), proposed);
        });
        return s;
    }
    case ControlKind::ListView:
    case ControlKind::Header:
        return nullptr; // made in list_view.cpp
    }
    return nullptr;
}

// Defined in another source file; the signatures must match those there.
QWidget* CreateListViewWidget(const ControlTemplate& t, QWidget* parent);
QWidget* CreateHeaderWidget(const ControlTemplate& t, QWidget* parent);

// Makes only the control object; its widget comes from CreateAnyControlWidget. The two must agree
// for each kind, because a method finds its widget by type: a Picture over anything but a QLabel
// would do nothing.
std::unique_ptr<Control> MakeControl(ControlKind kind) {
    switch (kind) {
    case ControlKind::Label:
        return std::make_unique<Static>();
    case ControlKind::Icon:
    case ControlKind::Bitmap:
        return std::make_unique<Picture>();
    case ControlKind::Button:
        return std::make_unique<Button>();
    case ControlKind::CheckBox:
        return std::make_unique<CheckBox>();
    case ControlKind::RadioButton:
        return std::make_unique<RadioButton>();
    case ControlKind::GroupBox:
        return std::make_unique<GroupBox>();
    case ControlKind::Edit:
        return std::make_unique<Edit>();
    case ControlKind::ComboBox:
        return std::make_unique<ComboBox>();
    case ControlKind::ListBox:
        return std::make_unique<ListBox>();
    case ControlKind::ListView:
        return std::make_unique<ListView>();
    case ControlKind::Header:
        return std::make_unique<Header>();
    case ControlKind::TrackBar:
        return std::make_unique<TrackBar>();
    case ControlKind::Progress:
        return std::make_unique<ProgressBar>();
    case ControlKind::MonthCalendar:
        return std::make_unique<MonthCalendar>();
    case ControlKind::Tab:
        return std::make_unique<TabControl>();
    case ControlKind::Spin:
        return std::make_unique<Spin>();
    case ControlKind::ScrollBar:
        return std::make_unique<ScrollBar>();
    }
    return nullptr;
}

// The entry point for creating any kind of widget, needed because CreateControlWidget alone
// returns null for list views and headers. The result may still be null for an unknown kind.
QWidget* CreateAnyControlWidget(const ControlTemplate& t, QWidget* parent, int fontHeight) {
    if (t.kind == ControlKind::ListView)
        return CreateListViewWidget(t, parent);
    if (t.kind == ControlKind::Header)
        return CreateHeaderWidget(t, parent);
    return CreateControlWidget(t, parent, fontHeight);
}

// Buttons under one parent that are given the same number exclude each other when tapped.
void SetRadioGroup(QWidget* w, int group) {
    w->setProperty(kGroupProperty, group);
}

} // namespace detail

using detail::Q;
using detail::W;
using detail::WindowImpl;

namespace {
// Null when the control has no widget yet or the widget is of another type, so callers test the
// result. It takes a const Window but gives a changeable widget, which lets const getters and
// setters share it.
template <class T> T* As(const Window* w) {
    return qobject_cast<T*>(detail::WidgetOf(w));
}
} // namespace

Control::Control(ControlKind kind) : kind_(kind) {}

// Makes a control from code along the same path as one from a template. Only the id, kind,
// rectangle, text and flags are filled in, so what depends on the template's keyword or items
// keeps its default. When no widget can be made it returns false with nothing bound.
bool Control::Create(Window* parent, const Rect& rect, int id, const std::set<std::string>& flags,
                     const std::wstring& text) {
    ControlTemplate t;
    t.id = id;
    t.kind = kind_;
    t.rect = rect;
    t.text = text;
    t.flags = flags;
    detail::EnsureStyle();
    QWidget* w = detail::CreateAnyControlWidget(t, detail::WidgetOf(parent), detail::DefaultFontHeight());
    if (!w)
        return false;
    w->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
    flags_ = flags;
    Impl()->Bind(w, true);
    Impl()->id = id;
    // A child widget added to a parent that is already on screen stays invisible until it is
    // shown. By then the control is bound, so events find their owner.
    if (!flags.count("HIDDEN"))
        w->show();
    OnAttached();
    return true;
}

// Offers the notice to the control itself first, and to the parent only if the control did not
// take it. Returns whether either did; without a parent that is false.
bool Control::SendNotify(Notify code, int row, int column) {
    NotifyInfo info;
    info.id = GetId();
    info.code = code;
    info.row = row;
    info.column = column;
    if (OnReflectedNotify(info))
        return true;
    Window* parent = GetParent();
    return parent && parent->HandleNotify(info);
}

// Buttons.

void Button::Click() {
    // Goes through Qt's click, so the press takes the same route as a tap, notices included.
    // isHidden looks at the button's own hidden state, so the call also works while the enclosing
    // window is not shown.
    auto* b = As<QAbstractButton>(this);
    if (b && b->isEnabled() && !b->isHidden())
        b->click();
}

void Button::SetBitmap(const gdi::Bitmap& bitmap) {
    if (auto* b = As<QAbstractButton>(this)) {
        QPixmap pm = QPixmap::fromImage(gdi::detail::ImageOf(bitmap));
        b->setIcon(QIcon(pm));
        // Without this Qt would shrink the picture to the style's standard icon size.
        b->setIconSize(pm.size());
    }
}

// 0 is unchecked, 1 checked and 2 the partial state; SetCheck takes the same numbers.
int CheckBox::GetCheck() const {
    auto* b = As<QCheckBox>(this);
    if (!b)
        return 0;
    switch (b->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::SetCheck(int state) {
    if (auto* b = As<QCheckBox>(this)) {
        QSignalBlocker block(b);
        // The third state stays available afterwards, so the user's later taps pass through it
        // too. A state other than 1 or 2 unchecks the box.
        if (state == 2)
            b->setTristate(true);
        b->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
    }
}

int RadioButton::GetCheck() const {
    auto* b = As<QRadioButton>(this);
    return b && b->isChecked() ? 1 : 0;
}

// Changes this button only. Unlike a tap it does not clear the rest of the group, so the caller
// unchecks the others.
void RadioButton::SetCheck(int state) {
    if (auto* b = As<QRadioButton>(this)) {
        QSignalBlocker block(b);
        b->setChecked(state != 0);
    }
}

// Statics.

void Picture::SetBitmap(const gdi::Bitmap& bitmap) {
    if (auto* l = As<QLabel>(this))
        l->setPixmap(QPixmap::fromImage(gdi::detail::ImageOf(bitmap)));
}

// Shows the bitmap with one colour made see-through.
void Picture::SetBitmap(const gdi::Bitmap& bitmap, gdi::ColorRef transparent) {
    auto* l = As<QLabel>(this);
    if (!l)
        return;
    // 32 bits a pixel with alpha, so that a scan line can be walked as QRgb values and single
    // pixels can become transparent.
    QImage image = gdi::detail::ImageOf(bitmap).convertToFormat(QImage::Format_ARGB32);
    // The alpha byte is masked off on both sides, so only the colour counts: for a key of
    // 0xFF00FF, a pixel 0xFFFF00FF matches and becomes 0, which is fully transparent.
    const QRgb key = gdi::detail::ToQColor(transparent).rgb() & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key)
                line[x] = 0;
    }
    l->setPixmap(QPixmap::fromImage(image));
}

bool Picture::SetIconResource(int id) {
    gdi::Bitmap b = LoadIconResource(id);
    // A resource that cannot be loaded leaves the present picture in place.
    if (b.IsNull())
        return false;
    SetBitmap(b);
    return true;
}

bool Picture::SetBitmapResource(int id) {
    gdi::Bitmap b = LoadBitmapResource(id);
    if (b.IsNull())
        return false;
    SetBitmap(b);
    return true;
}

// Edit boxes.

void Edit::SetLimitText(int maxChars) {
    // Zero or a negative number means the default limit of 32767.
    int limit = maxChars <= 0 ? 32767 : maxChars;
    if (auto* e = As<QLineEdit>(this)) {
        // The limit is kept apart from the widget's maximum length, which may have to be larger: a
        // limit of 5 on an 8-character text leaves the text whole with a maximum of 8. For a
        // multi-line box only the property is set, and TypeText applies it.
        e->setProperty("veltraLimit", limit);
        e->setMaxLength(std::max<int>(limit, static_cast<int>(e->text().size())));
    } else if (auto* m = As<QPlainTextEdit>(this))
        m->setProperty("veltraLimit", limit);
}

// Returns the limit that was set, not the widget's maximum length, which SetWidgetText may have
// raised for a long text.
int Edit::GetLimitText() const {
    if (auto* e = As<QLineEdit>(this))
        return e->property("veltraLimit").isValid() ? e->property("veltraLimit").toInt() : 32767;
    if (auto* m = As<QPlainTextEdit>(this))
        return m->property("veltraLimit").isValid() ? m->property("veltraLimit").toInt() : 32767;
    return 0;
}

void Edit::SetReadOnly(bool on) {
    if (auto* e = As<QLineEdit>(this))
        e->setReadOnly(on);
    else if (auto* m = As<QPlainTextEdit>(this))
        m->setReadOnly(on);
}

bool Edit::IsReadOnly() const {
    if (auto* e = As<QLineEdit>(this))
        return e->isReadOnly();
    if (auto* m = As<QPlainTextEdit>(this))
        return m->isReadOnly();
    return false;
}

void Edit::SetPassword(bool on) {
    if (auto* e = As<QLineEdit>(this))
        e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
}

void Edit::SetDigitsOnly(bool on) {
    // Passing null takes the validator away, and any character is accepted again.
    if (auto* e = As<QLineEdit>(this))
        e->setValidator(on ? new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e)
                           : nullptr);
}

// A validator is set here only for digits, so having one is enough to answer yes.
bool Edit::IsDigitsOnly() const {
    auto* e = As<QLineEdit>(this);
    return e && e->validator() != nullptr;
}

bool Edit::GetModify() const {
    if (auto* e = As<QLineEdit>(this))
        return e->isModified();
    if (auto* m = As<QPlainTextEdit>(this))
        return m->document()->isModified();
    return false;
}

void Edit::SetModify(bool on) {
    if (auto* e = As<QLineEdit>(this))
        e->setModified(on);
    else if (auto* m = As<QPlainTextEdit>(this))
        m->document()->setModified(on);
}

// Selects from start up to, but not including, end; a negative end means the end of the text.
// SetSel(0, -1) selects everything, and SetSel(1, -1) on "hello" selects 4 characters from
// position 1.
void Edit::SetSel(int start, int end) {
    if (auto* e = As<QLineEdit>(this)) {
        int n = static_cast<int>(e->text().size());
        // In a single-line box a negative start removes the selection.
        if (start < 0) {
            e->deselect();
            return;
        }
        if (end < 0 || end > n)
            end = n;
        start = std::min(start, n);
        e->setSelection(start, end - start);
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        QTextCursor c = m->textCursor();
        // characterCount includes the closing paragraph mark, hence the minus one. A line break
        // counts as one position here but as two characters in the text from WidgetText.
        int n = m->document()->characterCount() - 1;
        // The first call places the anchor and the second drags the cursor away from it; the order
        // makes the selection.
        c.setPosition(std::clamp(start, 0, n));
        c.setPosition(end < 0 ? n : std::clamp(end, 0, n), QTextCursor::KeepAnchor);
        m->setTextCursor(c);
    }
}

void Edit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (auto* e = As<QLineEdit>(this)) {
        // Without a selection Qt gives -1 as its start, so the cursor position is reported for
        // both ends instead.
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            start = end = e->cursorPosition();
        }
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        start = m->textCursor().selectionStart();
        end = m->textCursor().selectionEnd();
    }
}

void Edit::ReplaceSel(const std::wstring& text) {
    // Both calls put the text in place of the selection, or at the cursor when nothing is
    // selected.
    if (auto* e = As<QLineEdit>(this))
        e->insert(Q(text));
    else if (auto* m = As<QPlainTextEdit>(this))
        m->insertPlainText(Q(text));
}

// Imitates typing, one character at a time, so case, digit filter and limit apply as it goes. A
// refused character is skipped and the rest still tried: "1a2" into an empty digits-only box
// leaves "12". Reaching the limit ends the loop. A read-only or disabled box takes nothing.
void Edit::TypeText(const std::wstring& text) {
    if (IsReadOnly() || !IsEnabled())
        return;
    if (auto* e = As<QLineEdit>(this)) {
        for (wchar_t ch : text) {
            QString c = QString(QChar(static_cast<char16_t>(ch)));
            if (e->property("veltraUpper").toBool())
                c = c.toUpper();
            if (e->property("veltraLower").toBool())
                c = c.toLower();
            if (e->validator()) {
                QString candidate = e->text();
                int pos = e->cursorPosition();
                if (e->validator()->validate(c, pos) == QValidator::Invalid)
                    continue;
                (void)candidate;
            }
            // Selected text is not counted because the insert replaces it: with a limit of 5, a
            // full box with 2 characters selected counts as 3 and takes the next one.
            if (e->text().size() - e->selectedText().size() >= GetLimitText())
                break;
            e->insert(c);
        }
        // Marks the text as edited by the user, which GetModify then reports.
        e->setModified(true);
    } else if (auto* m = As<QPlainTextEdit>(this)) {
        int limit = GetLimitText();
        for (wchar_t ch : text) {
            // The count is taken again before each character, without the document's closing
            // paragraph mark.
            if (m->document()->characterCount() - 1 >= limit)
                break;
            m->insertPlainText(QString(QChar(static_cast<char16_t>(ch))));
        }
        m->document()->setModified(true);
    }
}

int Edit::GetLineCount() const {
    // Counts paragraphs, so a long line wrapped over several rows is still one. A single-line box
    // has one line once created.
    if (auto* m = As<QPlainTextEdit>(this))
        return m->document()->blockCount();
    return IsCreated() ? 1 : 0;
}

// Combo boxes.

int ComboBox::AddString(const std::wstring& text) {
    auto* c = As<QComboBox>(this);
    if (!c)
        return -1;
    QSignalBlocker block(c);
    QString s = Q(text);
    int at = c->property("veltraSorted").toBool() ? detail::SortedPosition(detail::ComboItems(c), s) : c->count();
    // With no selection, Qt would select the first item added to an empty list, so -1 is restored
    // below. An existing selection needs no care, as Qt shifts it itself: index 2 becomes 3 after
    // an insert at 0.
    int keep = c->currentIndex();
    // Saved because setting the index to -1 empties the edit field, which would lose what the user
    // had typed.
    QString edit = c->isEditable() ? c->currentText() : QString();
    c->insertItem(at, s);
    if (keep < 0) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(edit);
    }
    return at;
}

// A negative index appends, and one beyond the count is refused with -1. The sort setting is not
// consulted; the caller's position stands.
int ComboBox::InsertString(int index, const std::wstring& text) {
    auto* c = As<QComboBox>(this);
    if (!c || index > c->count())
        return -1;
    QSignalBlocker block(c);
    int at = index < 0 ? c->count() : index;
    int keep = c->currentIndex();
    c->insertItem(at, Q(text));
    if (keep < 0)
        c->setCurrentIndex(-1);
    return at;
}

int ComboBox::DeleteString(int index) {
    auto* c = As<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return -1;
    QSignalBlocker block(c);
    c->removeItem(index);
    // Returns how many items are left, or -1 above for a bad index.
    return c->count();
}

void ComboBox::ResetContent() {
    if (auto* c = As<QComboBox>(this)) {
        QSignalBlocker block(c);
        c->clear();
        if (c->isEditable())
            c->setEditText(QString());
    }
}

int ComboBox::GetCount() const {
    auto* c = As<QComboBox>(this);
    return c ? c->count() : 0;
}

int ComboBox::GetCurSel() const {
    auto* c = As<QComboBox>(this);
    return c ? c->currentIndex() : -1;
}

// An index out of range clears the selection and returns -1, so SetCurSel(-1) is the way to select
// nothing. No notice is sent; PickByUser adds those for a user's choice.
int ComboBox::SetCurSel(int index) {
    auto* c = As<QComboBox>(this);
    if (!c)
        return -1;
    QSignalBlocker block(c);
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
        return -1;
    }
    c->setCurrentIndex(index);
    return index;
}

std::wstring ComboBox::GetLBText(int index) const {
    auto* c = As<QComboBox>(this);
    return c && index >= 0 && index < c->count() ? W(c->itemText(index)) : std::wstring();
}

// Matches the start of an item without regard to case, and wraps round; FindStringExact needs the
// whole text to match.
int ComboBox::FindString(int startAfter, const std::wstring& text) const {
    auto* c = As<QComboBox>(this);
    return c ? detail::FindIn(detail::ComboItems(c), startAfter, text, false) : -1;
}

int ComboBox::FindStringExact(int startAfter, const std::wstring& text) const {
    auto* c = As<QComboBox>(this);
    return c ? detail::FindIn(detail::ComboItems(c), startAfter, text, true) : -1;
}

// When nothing matches, the present selection stays and -1 is returned.
int ComboBox::SelectString(int startAfter, const std::wstring& text) {
    int i = FindString(startAfter, text);
    if (i >= 0)
        SetCurSel(i);
    return i;
}

bool ComboBox::SetItemData(int index, std::intptr_t data) {
    auto* c = As<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return false;
    // Stored as a 64-bit integer, which has room for a pointer-sized value.
    c->setItemData(index, QVariant::fromValue<qlonglong>(data));
    return true;
}

// An item without data gives 0 and a bad index gives -1, so stored data of -1 cannot be told from
// an error.
std::intptr_t ComboBox::GetItemData(int index) const {
    auto* c = As<QComboBox>(this);
    if (!c || index < 0 || index >= c->count())
        return -1;
    QVariant v = c->itemData(index);
    return v.isValid() ? static_cast<std::intptr_t>(v.toLongLong()) : 0;
}

bool ComboBox::IsDropDownList() const {
    auto* c = As<QComboBox>(this);
    return c && !c->isEditable();
}

void ComboBox::SetLimitText(int maxChars) {
    if (auto* c = As<QComboBox>(this); c && c->lineEdit())
        c->lineEdit()->setMaxLength(maxChars <= 0 ? 32767 : maxChars);
}

int ComboBox::GetItemHeight() const {
    auto* c = As<QComboBox>(this);
    if (!c)
        return 0;
    // An estimate from the font with two pixels of spacing; the two height methods below convert
    // with it.
    return QFontMetrics(c->font()).height() + 2;
}

void ComboBox::SetDropDownHeight(int pixels) {
    if (auto* c = As<QComboBox>(this)) {
        int item = GetItemHeight();
        // Qt limits the list by rows, so the pixels are divided by the row height: 100 pixels at
        // 18 a row give 5 rows. At least one row remains.
        c->setMaxVisibleItems(std::max(1, item ? pixels / item : 1));
        c->setProperty("veltraDropHeight", pixels);
    }
}

// Returns the pixels last set, unrounded, or else the visible rows times the row height.
int ComboBox::GetDropDownHeight() const {
    auto* c = As<QComboBox>(this);
    if (!c)
        return 0;
    QVariant v = c->property("veltraDropHeight");
    return v.isValid() ? v.toInt() : c->maxVisibleItems() * GetItemHeight();
}

void ComboBox::ShowDropDown(bool show) {
    // Calls the overridden methods of NotifyingCombo, so opening and closing from code send
    // DropDown and CloseUp as a tap does.
    if (auto* c = As<QComboBox>(this))
        show ? c->showPopup() : c->hidePopup();
}

bool ComboBox::GetDroppedState() const {
    // NotifyingCombo has no meta-object of its own, so qobject_cast cannot tell it from a plain
    // QComboBox; dynamic_cast can.
    auto* c = dynamic_cast<detail::NotifyingCombo*>(As<QComboBox>(this));
    return c && c->dropped;
}

void ComboBox::PickByUser(int index) {
    if (!IsEnabled() || index < 0 || index >= GetCount())
        return;
    // SetCurSel is silent, so the notices are sent by hand, in the order a real pick gives: the
    // selection first, then the closing.
    SetCurSel(index);
    SendNotify(Notify::SelChange);
    SendNotify(Notify::CloseUp);
}

void ComboBox::TypeByUser(const std::wstring& text) {
    auto* c = As<QComboBox>(this);
    if (!c || !c->isEditable() || !IsEnabled())
        return;
    {
        QSignalBlocker block(c);
        // The index goes first, since setting it to -1 empties the edit field and would wipe out
        // the new text.
        c->setCurrentIndex(-1);
        c->setEditText(Q(text));
    }
    SendNotify(Notify::EditChange);
}

// List boxes.

int ListBox::AddString(const std::wstring& text) {
    auto* l = As<QListWidget>(this);
    if (!l)
        return -1;
    QString s = Q(text);
    // In a sorted box the position follows from the text, so callers should use the returned index
    // and not assume the end.
    int at = l->property("veltraSorted").toBool() ? detail::SortedPosition(detail::ListItems(l), s) : l->count();
    l->insertItem(at, s);
    return at;
}

int ListBox::InsertString(int index, const std::wstring& text) {
    auto* l = As<QListWidget>(this);
    if (!l || index > l->count())
        return -1;
    int at = index < 0 ? l->count() : index;
    l->insertItem(at, Q(text));
    return at;
}

int ListBox::DeleteString(int index) {
    auto* l = As<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return -1;
    // takeItem hands the item over to the caller, who must delete it.
    delete l->takeItem(index);
    return l->count();
}

void ListBox::ResetContent() {
    if (auto* l = As<QListWidget>(this))
        l->clear();
}

int ListBox::GetCount() const {
    auto* l = As<QListWidget>(this);
    return l ? l->count() : 0;
}

// Goes by the selected rows and not by Qt's current row, which can exist without being selected.
// With multiple selection it is the first entry Qt lists.
int ListBox::GetCurSel() const {
    auto* l = As<QListWidget>(this);
    if (!l)
        return -1;
    auto sel = l->selectedItems();
    return sel.isEmpty() ? -1 : l->row(sel.front());
}

int ListBox::SetCurSel(int index) {
    auto* l = As<QListWidget>(this);
    if (!l)
        return -1;
    QSignalBlocker block(l);
    // Cleared before the range check, so an index out of range leaves nothing selected.
    l->clearSelection();
    if (index < 0 || index >= l->count())
        return -1;
    l->setCurrentRow(index);
    // Selects the row explicitly, as moving the current row need not select it in
    // multiple-selection mode.
    l->item(index)->setSelected(true);
    return index;
}

std::wstring ListBox::GetText(int index) const {
    auto* l = As<QListWidget>(this);
    return l && index >= 0 && index < l->count() ? W(l->item(index)->text()) : std::wstring();
}

int ListBox::FindString(int startAfter, const std::wstring& text) const {
    auto* l = As<QListWidget>(this);
    return l ? detail::FindIn(detail::ListItems(l), startAfter, text, false) : -1;
}

int ListBox::FindStringExact(int startAfter, const std::wstring& text) const {
    auto* l = As<QListWidget>(this);
    return l ? detail::FindIn(detail::ListItems(l), startAfter, text, true) : -1;
}

int ListBox::SelectString(int startAfter, const std::wstring& text) {
    int i = FindString(startAfter, text);
    if (i >= 0)
        SetCurSel(i);
    return i;
}

bool ListBox::SetItemData(int index, std::intptr_t data) {
    auto* l = As<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return false;
    l->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

std::intptr_t ListBox::GetItemData(int index) const {
    auto* l = As<QListWidget>(this);
    if (!l || index < 0 || index >= l->count())
        return -1;
    // An item without data gives an invalid value, which converts to 0.
    return static_cast<std::intptr_t>(l->item(index)->data(Qt::UserRole).toLongLong());
}

bool ListBox::SetSel(int index, bool select) {
    auto* l = As<QListWidget>(this);
    if (!l)
        return false;
    QSignalBlocker block(l);
    // Index -1 stands for all rows, to select or clear them together.
    if (index == -1) {
        for (int i = 0; i < l->count(); ++i)
            l->item(i)->setSelected(select);
        return true;
    }
    if (index < 0 || index >= l->count())
        return false;
    l->item(index)->setSelected(select);
    return true;
}

bool ListBox::GetSel(int index) const {
    auto* l = As<QListWidget>(this);
    return l && index >= 0 && index < l->count() && l->item(index)->isSelected();
}

int ListBox::GetSelCount() const {
    auto* l = As<QListWidget>(this);
    return l ? static_cast<int>(l->selectedItems().size()) : 0;
}

int ListBox::GetTopIndex() const {
    auto* l = As<QListWidget>(this);
    if (!l || l->count() == 0)
        return 0;
    // Takes the row under a point just inside the upper left corner of the view as the top one.
    QListWidgetItem* top = l->itemAt(2, 2);
    return top ? l->row(top) : 0;
}

void ListBox::SetTopIndex(int index) {
    auto* l = As<QListWidget>(this);
    if (l && index >= 0 && index < l->count())
        l->scrollToItem(l->item(index), QAbstractItemView::PositionAtTop);
}

void ListBox::PickByUser(int index) {
    if (!IsEnabled() || index < 0 || index >= GetCount())
        return;
    // Needs no null test: without a widget GetCount is 0, and the range check above has already
    // returned.
    auto* l = As<QListWidget>(this);
    // A tap toggles the row in multiple-selection mode and otherwise replaces the selection.
    if (l->selectionMode() == QAbstractItemView::MultiSelection)
        SetSel(index, !GetSel(index));
    else
        SetCurSel(index);
    SendNotify(Notify::SelChange);
}

// Range controls.

void TrackBar::SetRange(int min, int max) {
    if (auto* s = As<QSlider>(this)) {
        // A narrower range can move the value, for instance from 80 to 50 when the maximum becomes
        // 50, and that would send a Change notice.
        QSignalBlocker block(s);
        s->setRange(min, max);
    }
}
int TrackBar::GetRangeMin() const {
    return As<QSlider>(this) ? As<QSlider>(this)->minimum() : 0;
}
int TrackBar::GetRangeMax() const {
    return As<QSlider>(this) ? As<QSlider>(this)->maximum() : 0;
}
void TrackBar::SetPos(int pos) {
    if (auto* s = As<QSlider>(this)) {
        QSignalBlocker block(s);
        s->setValue(pos);
    }
}
int TrackBar::GetPos() const {
    return As<QSlider>(this) ? As<QSlider>(this)->value() : 0;
}
void TrackBar::SetPageSize(int size) {
    if (auto* s = As<QSlider>(this))
        s->setPageStep(size);
}
void TrackBar::SetLineSize(int size) {
    if (auto* s = As<QSlider>(this))
        s->setSingleStep(size);
}
void TrackBar::SetTicFreq(int freq) {
    // The marks are drawn only when the control was made with AUTOTICKS, which sets their
    // position.
    if (auto* s = As<QSlider>(this))
        s->setTickInterval(freq);
}
void TrackBar::MoveByUser(int pos) {
    auto* s = As<QSlider>(this);
    if (!s || !s->isEnabled())
        return;
    // SetPos keeps the value within the range and sends nothing, so GetPos below reports the
    // position really reached: 130 on a range of 0 to 100 arrives as 100.
    SetPos(pos);
    if (Window* p = GetParent())
        p->OnScroll(this, SbThumbPosition, GetPos());
    SendNotify(Notify::Scroll);
    SendNotify(Notify::Change);
}

void ProgressBar::SetRange(int min, int max) {
    if (auto* p = As<QProgressBar>(this))
        p->setRange(min, max);
}
int ProgressBar::SetPos(int pos) {
    auto* p = As<QProgressBar>(this);
    if (!p)
        return 0;
    // In its reset state the bar's value lies below the minimum; callers are given the minimum
    // instead.
    int old = p->value() < p->minimum() ? p->minimum() : p->value();
    // Clamped here because QProgressBar ignores a value outside its range and would stay where it
    // was.
    p->setValue(std::clamp(pos, p->minimum(), p->maximum()));
    return old;
}
int ProgressBar::GetPos() const {
    auto* p = As<QProgressBar>(this);
    return p ? std::max(p->value(), p->minimum()) : 0;
}
int ProgressBar::GetRangeMax() const {
    auto* p = As<QProgressBar>(this);
    return p ? p->maximum() : 0;
}
void ProgressBar::SetStep(int step) {
    if (auto* p = As<QProgressBar>(this))
        p->setProperty("veltraStep", step);
}
int ProgressBar::StepIt() {
    auto* p = As<QProgressBar>(this);
    if (!p)
        return 0;
    // A bar whose step was not set moves by 10.
    int step = p->property("veltraStep").isValid() ? p->property("veltraStep").toInt() : 10;
    int old = GetPos();
    int next = old + step;
    // Passing the end wraps round and keeps the excess: on 0 to 100 with step 10, 95 goes to 105
    // and so to 5. Landing exactly on the maximum does not wrap.
    if (next > p->maximum())
        next = p->minimum() + (next - p->maximum());
    p->setValue(next);
    return old;
}

void Spin::SetRange(int min, int max) {
    // std::clamp needs its bounds in order, but min may be larger than max, so they are sorted for
    // the clamp and stored as given. The position moves into the new range without the buddy text
    // being written.
    if (auto* s = dynamic_cast<detail::SpinWidget*>(detail::WidgetOf(this)))
        s->min = min, s->max = max, s->pos = std::clamp(s->pos, std::min(min, max), std::max(min, max));
}
void Spin::SetPos(int pos) {
    if (auto* s = dynamic_cast<detail::SpinWidget*>(detail::WidgetOf(this))) {
        // The buddy gets the clamped position, so it shows the number that GetPos returns.
        s->pos = std::clamp(pos, std::min(s->min, s->max), std::max(s->min, s->max));
        if (buddy_)
            buddy_->SetText(std::to_wstring(s->pos));
    }
}
int Spin::GetPos() const {
    auto* s = dynamic_cast<detail::SpinWidget*>(detail::WidgetOf(this));
    return s ? s->pos : 0;
}
void Spin::SetBuddy(Window* buddy) {
    // Only the pointer is kept and SetPos calls through it, so the buddy must stay alive while it
    // is set; null detaches it.
    buddy_ = buddy;
}
void Spin::StepByUser(int delta) {
    auto* s = dynamic_cast<detail::SpinWidget*>(detail::WidgetOf(this));
    if (!s || !s->isEnabled())
        return;
    // In a reversed range the up arrow still moves towards max: on 10 to 0 it takes 4 to 3, on 0
    // to 10 it takes 4 to 5. At a limit the position stays, but Change is sent all the same.
    int direction = s->max >= s->min ? 1 : -1;
    SetPos(s->pos + delta * direction);
    SendNotify(Notify::Change);
}

bool ScrollBar::IsVertical() const {
    auto* s = As<QScrollBar>(this);
    return s && s->orientation() == Qt::Vertical;
}
void ScrollBar::SetScrollRange(int min, int max) {
    // The given max includes the last page, so with max 99 and page 10 the bar itself ends at 90.
    // The full max is kept in a property for GetScrollRange.
    if (auto* s = As<QScrollBar>(this))
        s->setRange(min, std::max(min, max - s->pageStep() + 1));
    if (auto* s = As<QScrollBar>(this))
        s->setProperty("veltraMax", max);
}
void ScrollBar::SetScrollInfo(int min, int max, int page, int pos) {
    if (auto* s = As<QScrollBar>(this)) {
        QSignalBlocker block(s);
        s->setProperty("veltraMax", max);
        // The range is set before the position, because Qt keeps a value within the range in force
        // at that moment. A page of 0 counts as 1: with max 99 the thumb reaches 99.
        s->setPageStep(std::max(1, page));
        // The platform's range counts the page inside it: the thumb reaches max - page + 1.
        s->setRange(min, std::max(min, max - std::max(page, 1) + 1));
        s->setValue(pos);
    }
}
void ScrollBar::GetScrollRange(int& min, int& max) const {
    auto* s = As<QScrollBar>(this);
    min = s ? s->minimum() : 0;
    // The program's own max as last set, not the widget's smaller one; 0 when no range has been
    // set through this class.
    max = s ? s->property("veltraMax").toInt() : 0;
}
int ScrollBar::GetPage() const {
    return As<QScrollBar>(this) ? As<QScrollBar>(this)->pageStep() : 0;
}
int ScrollBar::SetScrollPos(int pos) {
    auto* s = As<QScrollBar>(this);
    if (!s)
        return 0;
    QSignalBlocker block(s);
    int old = s->value();
    // Qt keeps the new position within the range. The previous one is returned.
    s->setValue(pos);
    return old;
}
int ScrollBar::GetScrollPos() const {
    return As<QScrollBar>(this) ? As<QScrollBar>(this)->value() : 0;
}
// Reports the action to the parent's OnScroll and then as a Scroll notice, without moving the bar.
// The receiver decides and sets the position with SetScrollPos.
void ScrollBar::ActByUser(ScrollCode code, int thumbPos) {
    if (Window* p = GetParent())
        p->OnScroll(this, code, thumbPos);
    SendNotify(Notify::Scroll);
}

// Month calendar and tabs.

bool MonthCalendar::SetCurSel(const Date& date) {
    auto* c = As<QCalendarWidget>(this);
    QDate d(date.year, date.month, date.day);
    // An impossible date such as 30 February, or one outside the allowed range, is refused and the
    // selection stays.
    if (!c || !d.isValid() || d < c->minimumDate() || d > c->maximumDate())
        return false;
    QSignalBlocker block(c);
    c->setSelectedDate(d);
    return true;
}
Date MonthCalendar::GetCurSel() const {
    auto* c = As<QCalendarWidget>(this);
    if (!c)
        return {};
    QDate d = c->selectedDate();
    return Date{d.year(), d.month(), d.day()};
}
void MonthCalendar::SetRange(const Date& min, const Date& max) {
    if (auto* c = As<QCalendarWidget>(this))
        c->setDateRange(QDate(min.year, min.month, min.day), QDate(max.year, max.month, max.day));
}
void MonthCalendar::PickByUser(const Date& date) {
    // SetCurSel sends nothing itself and returns false for a refused date, so a notice goes out
    // only for a date that was accepted.
    if (IsEnabled() && SetCurSel(date))
        SendNotify(Notify::SelChange);
}

int TabControl::InsertItem(int index, const std::wstring& text) {
    auto* b = As<QTabBar>(this);
    if (!b)
        return -1;
    // The first tab inserted becomes current at once, which would otherwise be reported as the
    // user's choice.
    QSignalBlocker block(b);
    return b->insertTab(index < 0 ? b->count() : index, detail::StripMnemonic(Q(text)));
}
bool TabControl::DeleteItem(int index) {
    auto* b = As<QTabBar>(this);
    if (!b || index < 0 || index >= b->count())
        return false;
    // Removing the current tab makes Qt select another. No notice tells of it, so a caller that
    // depends on the selection reads GetCurSel afterwards.
    QSignalBlocker block(b);
    b->removeTab(index);
    return true;
}
void TabControl::DeleteAllItems() {
    if (auto* b = As<QTabBar>(this)) {
        QSignalBlocker block(b);
        while (b->count())
            b->removeTab(0);
    }
}
int TabControl::GetItemCount() const {
    return As<QTabBar>(this) ? As<QTabBar>(this)->count() : 0;
}
std::wstring TabControl::GetItemText(int index) const {
    auto* b = As<QTabBar>(this);
    return b ? W(b->tabText(index)) : std::wstring();
}
int TabControl::GetCurSel() const {
    return As<QTabBar>(this) ? As<QTabBar>(this)->currentIndex() : -1;
}
int TabControl::SetCurSel(int index) {
    auto* b = As<QTabBar>(this);
    if (!b)
        return -1;
    QSignalBlocker block(b);
    // Read before the change, since the method returns the previous tab and not the new one.
    int old = b->currentIndex();
    b->setCurrentIndex(index);
    return old;
}
// Signals stay unblocked here, so the notice comes from currentChanged. Picking the tab that is
// already current therefore sends nothing.
void TabControl::PickByUser(int index) {
    auto* b = As<QTabBar>(this);
    if (b && b->isEnabled() && index >= 0 && index < b->count())
        b->setCurrentIndex(index); // notifies SelChange
}

} // namespace ui
