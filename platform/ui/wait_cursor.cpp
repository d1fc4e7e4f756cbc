/*
 * Counts nested scopes in one shared depth, which is kept even without a Qt application; only the
 * visible cursor needs one.
 */
#include "platform/ui/wait_cursor.h"

#include <QApplication>
#include <QCursor>

namespace ui {

namespace {
int depth = 0;
}

WaitCursor::WaitCursor() {
    ++depth;
    if (QGuiApplication::instance())
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

WaitCursor::~WaitCursor() {
    --depth;
    if (QGuiApplication::instance())
        QGuiApplication::restoreOverrideCursor();
}

bool WaitCursor::IsShown() {
    return depth > 0;
}

} // namespace ui
