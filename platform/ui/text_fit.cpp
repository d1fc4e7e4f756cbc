// Templates were laid out for the handheld's narrower dialog font: a label, check box, radio button
// or button whose text is wider than its template box grows until the text fits, up to the next
// control beside it and within its parent, rather than showing a cut word; where even that room is
// too small its font is made smaller (to no less than three quarters), and a check box or radio
// button takes its text on more lines.
#include "platform/ui/qt_private.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace ui::detail {

namespace {

// The width the widget needs to show its whole text on one line; 0 when it has no text to fit.
int NeededWidth(const QWidget& w) {
    const QFontMetrics metrics(w.font());
    if (auto* l = qobject_cast<const QLabel*>(&w)) {
        if (l->text().isEmpty() || l->textFormat() == Qt::RichText || !l->pixmap().isNull())
            return 0;
        if (l->wordWrap()) {
            // A wrapped label fits when its lines fit its height; else it wants its longest line.
            QRect box = metrics.boundingRect(QRect(0, 0, w.width(), 1 << 16), Qt::TextWordWrap, l->text());
            if (box.height() <= w.height() && box.width() <= w.width())
                return 0;
        }
        int widest = 0;
        for (const QString& line : l->text().split('\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        return widest + 2 * l->frameWidth() + 1;
    }
    if (auto* b = qobject_cast<const QAbstractButton*>(&w)) {
        if (b->text().isEmpty())
            return 0;
        const int text = metrics.horizontalAdvance(b->text());
        if (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)) {
            const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
            const QStyle* style = b->style();
            const int mark =
                style->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth, nullptr, b);
            const int gap = style->pixelMetric(
                radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing, nullptr, b);
            return mark + gap + text + 4;
        }
        if (qobject_cast<const QPushButton*>(b))
            return text + 2 * b->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b);
    }
    return 0;
}


// A check box or radio button too long for its parent's width takes its text on two lines (more when
// needed), broken between words, and grows downwards for them.
void WrapButtonText(QAbstractButton& b, int width, int needed) {
    const QString text = b.text();
    const int room = width - (needed - QFontMetrics(b.font()).horizontalAdvance(text));
    const QFontMetrics metrics(b.font());
    QStringList lines;
    QString line;
    for (const QString& word : text.split(' ')) {
        const QString candidate = line.isEmpty() ? word : line + ' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(candidate) > room) {
            lines << line;
            line = word;
        } else {
            line = candidate;
        }
    }
    lines << line;
    if (lines.size() < 2)
        return;
    b.setProperty("veltraText", text);
    b.setText(lines.join('\n'));
    b.resize(b.width(), std::max(b.height(), static_cast<int>(lines.size()) * metrics.lineSpacing() + 4));
}

// The room the widget may take: from its left edge to the nearest control on its right that shares
// its lines (or from the nearest on its left to its right edge for right-aligned text).
std::pair<int, int> Room(const QWidget& w, bool towardsLeft) {
    const QWidget* parent = w.parentWidget();
    const QRect g = w.geometry();
    int left = 0, right = parent->width();
    for (const QWidget* s : parent->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (s == &w || s->isWindow() || qobject_cast<const QGroupBox*>(s) || !s->property("veltraWindow").isValid())
            continue;
        const QRect r = s->geometry();
        if (r.top() > g.bottom() || r.bottom() < g.top())
            continue;
        if (r.left() > g.left() && !towardsLeft)
            right = std::min(right, r.left());
        if (r.right() < g.right() && towardsLeft)
            left = std::max(left, r.right() + 1);
    }
    return {left, right};
}

void ShrinkFont(QWidget& w, int needed, int room) {
    QFont f = w.font();
    const int pixels = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
    const int smaller = std::max(pixels * 3 / 4, pixels * room / std::max(1, needed));
    if (smaller < pixels) {
        f.setPixelSize(smaller);
        w.setFont(f);
    }
}

} // namespace

void FitWidthToText(QWidget* w) {
    QWidget* parent = w ? w->parentWidget() : nullptr;
    if (!parent)
        return;
    const int needed = NeededWidth(*w);
    if (needed <= w->width())
        return;
    auto* button = qobject_cast<QAbstractButton*>(w);
    const auto* label = qobject_cast<const QLabel*>(w);
    const Qt::Alignment align = label ? label->alignment() : Qt::AlignLeft;
    const bool towardsLeft = (align & Qt::AlignRight) != 0;
    const auto [roomLeft, roomRight] = Room(*w, towardsLeft);
    QRect g = w->geometry();
    int left = g.left(), right = g.right() + 1;
    if (towardsLeft)
        left = std::max(roomLeft, right - needed);
    else if (align & Qt::AlignHCenter) {
        const int grow = (needed - g.width() + 1) / 2;
        left = std::max(roomLeft, g.left() - grow);
        right = std::min(roomRight, g.right() + 1 + grow);
    } else
        right = std::min(roomRight, left + needed);
    w->setGeometry(left, g.top(), std::max(g.width(), right - left), g.height());
    if (needed <= w->width())
        return;
    if (button && !qobject_cast<QPushButton*>(w) && right >= parent->width()) {
        WrapButtonText(*button, w->width(), needed);
        return;
    }
    ShrinkFont(*w, needed, w->width());
}

} // namespace ui::detail
