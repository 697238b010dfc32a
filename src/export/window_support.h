#pragma once
// What the export windows share: the editors' texts in the files' line ends, and the progress of
// a worker shown on the GUI thread.

#include "export/wordpress_writers.h"

#include <QObject>
#include <QString>

#include <functional>

namespace hv::exporting {

// An editor's plain text (LF) with CR LF line ends, and a file's text made fit for an editor.
QString crlftext(QString text);
QString lftext(QString text);

// A progress callback for a worker: each new rounded percentage goes to `show` on the
// receiver's thread, never after the receiver is gone.
ExportProgress queuedpercent(QObject* receiver, std::function<void(int percent)> show);

} // namespace hv::exporting
