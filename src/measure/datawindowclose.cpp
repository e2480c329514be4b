/*
 * Runs a data window's close handler through guardedHandler, then accepts the close or keeps the
 * window, minimising its MDI frame unless told otherwise.
 */
#include "measure/datawindowclose.h"

#include "common/kelvoraerror.h"

#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QPointer>

void closeDataWindow(QWidget *window, QCloseEvent *event, const std::function<bool()> &formClose, KeptWindow kept)
{
    bool close = false;
    const QPointer<QWidget> self(window);
    guardedHandler([&] { close = formClose(); });
    // A window deleted meanwhile leaves the event untouched.
    if (!self)
        return;
    if (close) {
        event->accept();
        return;
    }
    event->ignore();
    if (kept == KeptWindow::AsItWas)
        return;
    if (auto *frame = qobject_cast<QMdiSubWindow *>(window->parentWidget()))
        frame->showMinimized();
}
