#include "album/document/programsettings.h"
#include "album/document/programvalues.h"
#include "album/ui/forms.h"
#include "album/ui/tfrmmain.h"
#include "platform/ui/guard.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pixoria"));
    QApplication::setApplicationDisplayName(program().ProgramTitle);
    int result = 0;
    platform::guard([&] {
        // Placeholder store until the registry hive lands.
        class Memory : public MachineSettings
        {
        public:
            std::optional<QString> value(const QString &) const override { return std::nullopt; }
            bool exists(const QString &) const override { return false; }
            void write(const QString &, const QString &) override {}
        };
        static Memory machine;
        CreateForms(program(), QCoreApplication::applicationDirPath(), machine);
        frmMain->show();
        result = app.exec();
        DestroyForms();
    });
    return result;
}
