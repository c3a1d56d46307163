#include "platform/ui/Language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

bool InstallFrenchInterface(QCoreApplication& app)
{
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    // The application object took the environment's locale for the C
    // library; its numbers stay in the C forms whatever the desktop's.
    std::setlocale(LC_NUMERIC, "C");

    // One translator for the whole run, owned by the application.
    static const char* const kProperty = "kalvorFrenchTranslator";
    if (app.property(kProperty).toBool())
        return true;
    auto* translator = new QTranslator(&app);
    if (!translator->load(french, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    app.setProperty(kProperty, true);
    return true;
}
