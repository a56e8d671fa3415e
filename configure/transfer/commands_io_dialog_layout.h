// The layout that the export and import dialogs share: a large arrow icon on
// the left; title, count, description and a row of action buttons with
// Cancel on the right.
#pragma once

#include <QList>
#include <QStyle>

class QDialog;
class QPushButton;
class QString;

// Lays the dialog out with its action buttons all as wide as the widest;
// Cancel rejects.
void build_commands_io_layout(QDialog &dialog, QStyle::StandardPixmap icon, const QString &title,
                              const QString &count_text, const QString &description,
                              const QList<QPushButton *> &actions, const QString &cancel_text);
