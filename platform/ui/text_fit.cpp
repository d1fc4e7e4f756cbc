// Templates were laid out for the handheld's narrower dialog font: a label, check box, radio button
// or button whose text is wider than its template box grows until the text fits, within its parent,
// rather than showing a cut word.
#include "platform/ui/qt_private.h"

#include <QAbstractButton>
#include <QCheckBox>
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

} // namespace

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

void FitWidthToText(QWidget* w) {
    QWidget* parent = w ? w->parentWidget() : nullptr;
    if (!parent)
        return;
    const int needed = NeededWidth(*w);
    if (needed <= w->width())
        return;
    const int width = std::min(needed, parent->width());
    auto* button = qobject_cast<QAbstractButton*>(w);
    const bool wraps = button && !qobject_cast<QPushButton*>(w) && needed > parent->width();
    QRect g = w->geometry();
    const auto* label = qobject_cast<const QLabel*>(w);
    const Qt::Alignment align = label ? label->alignment() : Qt::AlignLeft;
    int left = g.left();
    if (align & Qt::AlignRight)
        left = g.right() + 1 - width;
    else if (align & Qt::AlignHCenter)
        left = g.center().x() - width / 2;
    left = std::clamp(left, 0, parent->width() - width);
    if (wraps)
        left = std::min(g.left(), left);
    w->setGeometry(left, g.top(), wraps ? parent->width() - left : width, g.height());
    if (wraps)
        WrapButtonText(*button, w->width(), needed);
}

} // namespace ui::detail
