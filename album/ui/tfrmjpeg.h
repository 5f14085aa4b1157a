#pragma once

#include "album/document/programvalues.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

namespace document {
class MachineSettings;
}

namespace albumui {

// The JPEG quality dialog: the qualities of the composite index pictures
// (Compression1) and of photos converted to JPEG (Compression2), shown as
// stored in the machine settings and stored there on OK.
class TfrmJPEG : public QDialog
{
    Q_OBJECT

public:
    TfrmJPEG(document::MachineValues &values, document::MachineSettings &machine, QWidget *parent = nullptr);

    QSlider *tbCompression, *tbImageCompression;
    QLabel *lblPerc1, *lblPerc2, *lblNote;
    QPushButton *btnSave, *BitBtn2;

    void FormShow();
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    document::MachineValues &m_values;
    document::MachineSettings &m_machine;
};

extern TfrmJPEG *frmJPEG;

} // namespace albumui
