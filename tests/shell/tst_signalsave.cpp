// The real program, logging with --measure from the simulator, ended by
// SIGTERM (a desktop logging out, a system shutting down): the unsaved
// readings of the run are written at once where crash recovery would put
// them, with every reading the simulator answered, and stderr says where.
#include "linkfixture.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// The simulator's ramp: 20.0, 21.5, 23.0, ... degrees Celsius.
const QStringList Ramp{QStringLiteral("--profile"), QStringLiteral("ramp:200:15")};

QString rampValue(int index)
{
    return QString::number(20.0 + 1.5 * index, 'f', 1);
}

} // namespace

class TestSignalSave : public QObject {
    Q_OBJECT
private slots:
    void termWritesTheUnsavedReadings();
};

void TestSignalSave::termWritesTheUnsavedReadings()
{
    QTemporaryDir dir;
    const auto path = [&dir](const QString &name) { return dir.filePath(name); };
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("tmp")));
    // A copy of the program, so that its settings file and database lie in
    // a folder of the test's own.
    QVERIFY(QFile::copy(QStringLiteral(KELVORA_PROGRAM_PATH), path(QStringLiteral("kelvora"))));
    const QDir built = QFileInfo(QStringLiteral(KELVORA_PROGRAM_PATH)).dir();
    for (const char *beside : {"Kelvora_en.rav", "highalarm.wav", "lowalarm.wav", "kelvora_soundoutput.so"})
        QFile::copy(built.filePath(QLatin1String(beside)), path(QLatin1String(beside)));
    const QString answers = path(QStringLiteral("answers.log"));
    Simulator sim(path(QStringLiteral("thermometer")), path(QStringLiteral("sim.log")),
                  Ramp + QStringList{QStringLiteral("--answer-log"), answers});
    QVERIFY(sim.running());
    {
        QFile ini(path(QStringLiteral("KELVORA.INI")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Kelvora OPTIONS]\nSEARIAL_PORT=" + path(QStringLiteral("thermometer")).toUtf8() +
                  "\nSAMPLE_PERIOD=1\nUNIT_CF=1\nALARMONOFF=0\n");
    }

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    env.insert(QStringLiteral("ODBCINI"), path(QStringLiteral("odbc.ini")));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(path(QStringLiteral("kelvora")), {QStringLiteral("--measure")});
    QVERIFY(program.waitForStarted(10000));
    // Three readings answered, then the signal.
    QTRY_VERIFY_WITH_TIMEOUT(Simulator::commandsIn(answers).count(QStringLiteral("ATR")) >= 3, 30000);
    ::kill(pid_t(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    const QString said = QString::fromLocal8Bit(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);

    const QStringList recovered =
        QDir(dir.path()).entryList({QStringLiteral("Recovered *.klg")}, QDir::Files);
    QCOMPARE(recovered.size(), 1);
    QVERIFY2(said.contains(QStringLiteral("were saved as %1").arg(QDir::toNativeSeparators(path(recovered.first())))),
             qPrintable(said));
    QFile file(path(recovered.first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY(lines.size() >= 2);
    const QStringList records = lines.mid(2);
    // Every reading the simulator answered but one the close may have cut off.
    const int sent = int(Simulator::commandsIn(answers).count(QStringLiteral("ATR")));
    QVERIFY2(records.size() == sent || records.size() == sent - 1,
             qPrintable(QStringLiteral("%1 records, %2 answers").arg(records.size()).arg(sent)));
    for (int i = 0; i < records.size(); ++i)
        QCOMPARE(records.at(i).mid(20, 6).trimmed(), rampValue(i));
}

QTEST_GUILESS_MAIN(TestSignalSave)
#include "tst_signalsave.moc"
