// Shown before OK copies a checksum when the clipboard already holds one of
// the same kind: both values side by side and whether they match. Accepted
// means the computed value is copied.
#pragma once

#include <QDialog>

struct ClipboardChecksumMatch;
class QLabel;

class ChecksumCompareDlg : public QDialog {
public:
  ChecksumCompareDlg(const ClipboardChecksumMatch &match, QWidget *parent);

  QLabel *badge() const { return badge_; }
  QLabel *clipboard_label() const { return clipboard_; }
  QLabel *computed_label() const { return computed_; }

private:
  QLabel *badge_;
  QLabel *clipboard_;
  QLabel *computed_;
};
