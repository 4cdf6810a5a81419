#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace report {

// Reads a rich-text object's content (RTF, or plain text) into `doc`. False when it cannot be
// read at all; `warning` receives what was left out.
bool loadRichText(const QByteArray& data, QTextDocument* doc, QString* warning = nullptr);

} // namespace report
