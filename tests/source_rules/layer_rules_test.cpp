/*
 * Checks that files under app include only headers of their own library or of libraries it links,
 * directly or through others. The build's layer map is parsed into two tables, one from file to
 * library and one from library to all it can reach; wrongWay then looks up both ends of an include
 * in them. A small made-up map tests this judgement before the real map and sources go through the
 * same two steps.
 */
#include "tests/source_rules/source_tree.h"
#include "tests/support/test_registry.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

// The layered libraries as the build wrote them: name, the libraries it
// links, its files.
struct Layers {
    QHash<QString, QString> libraryOf;     // "app/utils/json_reader.h" -> "tavelo_base"
    QHash<QString, QSet<QString>> reaches; // a library and every one below it

    // Parses one library per line as name|links|files, with commas inside the last two fields. A
    // line without exactly three fields is skipped.
    static Layers read(const QString &text)
    {
        Layers layers;
        QHash<QString, QStringList> links;
        for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // Empty fields are kept here, unlike in the other splits: "base||app/base/b.h" must
            // still give three fields for a library that links nothing.
            const QStringList fields = line.split(QLatin1Char('|'));
            if (fields.size() != 3)
                continue;
            links.insert(fields[0], fields[1].split(QLatin1Char(','), Qt::SkipEmptyParts));
            for (const QString &file : fields[2].split(QLatin1Char(','), Qt::SkipEmptyParts))
                layers.libraryOf.insert(file, fields[0]);
        }
        // Follows the links of each library until nothing new turns up. In the test map, top
        // starts with ui and old, takes old, then db, then base, then ui, and skips db the second
        // time; it ends with all five names.
        for (auto it = links.cbegin(); it != links.cend(); ++it) {
            // Starting with the library itself is what lets a file include headers of its own
            // library.
            QSet<QString> seen{it.key()};
            QStringList todo = it.value();
            while (!todo.isEmpty()) {
                const QString next = todo.takeLast();
                // This check also ends the walk if libraries link each other in a circle.
                if (seen.contains(next))
                    continue;
                seen.insert(next);
                todo += links.value(next);
            }
            layers.reaches.insert(it.key(), seen);
        }
        return layers;
    }

    // "file:line includes header (library)" for every include of a header
    // that the file's library does not link.
    QStringList wrongWay(const QString &path, const QString &text) const
    {
        static const QRegularExpression include(QStringLiteral("^\\s*#\\s*include\\s+\"(app/[^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        QStringList found;
        // A file that the map does not list belongs to no layer, so nothing in it is judged.
        const QString library = libraryOf.value(path);
        if (library.isEmpty())
            return found;
        for (auto it = include.globalMatch(text); it.hasNext();) {
            const auto match = it.next();
            // An included header missing from the map gives an empty target and is passed over as
            // well.
            const QString target = libraryOf.value(match.captured(1));
            if (!target.isEmpty() && !reaches.value(library).contains(target))
                found << QStringLiteral("%1:%2 includes %3 (%4)")
                             .arg(path)
                             .arg(text.left(match.capturedStart()).count(QLatin1Char('\n')) + 1)
                             .arg(match.captured(1), target);
        }
        return found;
    }
};

// An unreadable map comes back as empty text, which the size check in the tree test turns into a
// failure.
QString readLayers()
{
    QFile file(QStringLiteral(TAVELO_BUILD_DIR "/tavelo_layers.txt"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

class LayerRulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void judgesIncludesByTheLibrariesLinked_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("wrong");
        QTest::newRow("down") << "app/db/a.cpp" << "#include \"app/base/b.h\"" << 0;
        QTest::newRow("same library") << "app/db/a.cpp" << "#include \"app/db/c.h\"" << 0;
        QTest::newRow("two floors down") << "app/ui/a.cpp" << "#include \"app/base/b.h\"" << 0;
        QTest::newRow("up") << "app/db/a.cpp" << "#include \"app/ui/w.h\"" << 1;
        QTest::newRow("beside") << "app/ui/a.cpp" << "#include \"app/old/o.h\"" << 1;
        QTest::newRow("top may use the side branch") << "app/top/t.cpp" << "#include \"app/old/o.h\"" << 0;
        QTest::newRow("a system header") << "app/db/a.cpp" << "#include <QString>" << 0;
    }
    void judgesIncludesByTheLibrariesLinked()
    {
        QFETCH(QString, path);
        QFETCH(QString, code);
        // Here ui and old both stand on db and neither links the other, which makes "beside" a
        // breach, while top links both.
        const Layers layers = Layers::read(QStringLiteral("base||app/base/b.h\n"
                                                          "db|base|app/db/a.cpp,app/db/c.h\n"
                                                          "ui|db|app/ui/a.cpp,app/ui/w.h\n"
                                                          "old|db|app/old/o.h\n"
                                                          "top|ui,old|app/top/t.cpp\n"));
        QTEST(int(layers.wrongWay(path, code).size()), "wrong");
    }

    void noLibraryIncludesAHeaderOfALayerAboveIt()
    {
        const Layers layers = Layers::read(readLayers());
        // An empty map would make wrongWay return nothing for any file, and the test would pass
        // unchecked.
        QVERIFY2(layers.libraryOf.size() > 100, "the build wrote no layer map");
        QStringList found;
        for (const sourcerules::SourceFile &file : sourcerules::sourceFiles({QStringLiteral("app")}))
            found += layers.wrongWay(file.path, file.text);
        if (!found.isEmpty())
            QFAIL(qPrintable(QStringLiteral("includes against the layer order:\n") + found.join(QLatin1Char('\n'))));
    }
};

TAVELO_TEST(LayerRulesTest)
#include "layer_rules_test.moc"
