#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace document {
class MachineSettings;
struct MachineValues;
} // namespace document

namespace albumui {

// The picture formats and the size filter of step 1. The format switches are
// kept in the machine settings and shown; the size filter is the one the add
// commands apply.
class TfrmFileTypes : public QDialog
{
    Q_OBJECT

public:
    TfrmFileTypes(document::MachineValues &values, document::MachineSettings &machine, QWidget *parent = nullptr);

    // Loads the controls from the settings that exist.
    void FormShow();
    // Writes the switches and sizes and makes the size filter the one in force.
    void btnSaveClick();

    QLabel *Label5, *lblWidest;
    QCheckBox *cbJPEG, *cbGIF, *cbPNG, *cbBMP, *cbTIF, *cbPSP, *cbPSD, *cbTGA, *cbPCX;
    QCheckBox *cbIgnoreSmallFiles, *cbIgnoreLargeFiles;
    QLineEdit *edSmallFileSize, *edLargeFileSize;
    QPushButton *btnSave, *btnCancel;

signals:
    // The format switches were written: lists that show files by format redraw.
    void formatsSaved();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Switch
    {
        const char *setting;
        QCheckBox *box;
    };
    QList<Switch> formatSwitches() const;

    document::MachineValues &m_values;
    document::MachineSettings &m_machine;
};

extern TfrmFileTypes *frmFileTypes;

} // namespace albumui
