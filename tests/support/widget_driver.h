#pragma once

// The user's hands on the program's views: clicks and keys through the toolkit's test events,
// delivered to the real widgets under the views.

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <QtTest/qtestspontaneevent.h>

#include "ui/widgets/qt_view.h"
#include "ui/widgets/view.h"

namespace zoral::ui::testing {

inline void click(const View& view, QPoint at = {}) {
    QTest::mouseClick(qtWidget(view), Qt::LeftButton, Qt::NoModifier, at);
}

inline void press(const View& view, QPoint at = {}) {
    QTest::mousePress(qtWidget(view), Qt::LeftButton, Qt::NoModifier, at);
}

inline void key(const View& view, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(qtWidget(view), key, modifiers);
}

// The pointer enters or leaves the view.
inline void hover(const View& view, bool inside) {
    QWidget* widget = qtWidget(view);
    if (inside) {
        QEnterEvent enter(QPointF(1, 1), widget->mapToGlobal(QPointF(1, 1)),
                          widget->mapToGlobal(QPointF(1, 1)));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}

// The mouse wheel turned by notches (negative towards the person, which scrolls a page down) with
// the pointer over the middle of the view. The event goes where the toolkit sends the device's:
// to the innermost widget there, and on to its parents while none takes it (which the toolkit
// does for the device's events alone, not for the program's own).
inline void wheel(const View& view, int notches) {
    QWidget* widget = qtWidget(view);
    const QPoint point = widget->rect().center();
    QWidget* under = widget->childAt(point);
    QWidget* target = under != nullptr ? under : widget;
    const QPointF local = target->mapFrom(widget, QPointF(point));
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, 120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&event);
    QCoreApplication::instance()->notify(target, &event);
}

}  // namespace zoral::ui::testing
