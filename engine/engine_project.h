#pragma once

#include "engine/engine_export.h"

#include <QString>
#include <string>
#include <vector>

namespace engine {

// Describes what the engine runs: the project folder ("data" beside the
// executable), the assets inside it, the locale data file and the compiled
// application module, plus the arguments handed to the module's entry.
class TAVELO_ENGINE_EXPORT EngineProject {
public:
    // A relative folder is taken relative to the executable's directory.
    explicit EngineProject(const QString &folder);

    QString folder() const { return m_folder; }
    QString assetsPath() const;
    QString icuDataPath() const;
    QString aotLibraryPath() const;

    // Empty: the module's default entry function.
    QString entrypoint() const { return m_entrypoint; }

    const std::vector<std::string> &entrypointArguments() const { return m_arguments; }
    void setEntrypointArguments(std::vector<std::string> arguments) { m_arguments = std::move(arguments); }

    static QString assetsFolderName() { return QStringLiteral("assets"); }
    static QString icuDataFileName() { return QStringLiteral("icudtl.dat"); }
    static QString applicationModuleFileName() { return QStringLiteral("app.so"); }

private:
    QString m_folder;
    QString m_entrypoint;
    std::vector<std::string> m_arguments;
};

} // namespace engine
