// scripts/deps.sh installing tinyproxy, with the package tools replaced by stand-ins: the proxy
// the package started (the daemon its pid file names) is stopped, and a tinyproxy of someone
// else on the same machine keeps running.

#include "support/temp_dir.h"
#include "support/test_support.h"
#include "support/tinyproxy_runner.h"
#include "support/wait_until.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

using hv::test::TempDir;
using hv::test::TinyproxyRunner;
using hv::test::waituntil;

// A stand-in program: a shell script written into `bin`.
void stub(const TempDir& bin, const QString& name, const QByteArray& body)
{
    const QString path = bin.write(name, "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(DepsScript, StopsOnlyTheTinyproxyThePackageStarted)
{
    if (TinyproxyRunner::program().isEmpty()) GTEST_SKIP() << "tinyproxy is not installed";
    TempDir bin;
    TempDir package;
    // Every package missing, every install a success, no system service touched.
    stub(bin, QStringLiteral("dpkg-query"), "exit 1");
    stub(bin, QStringLiteral("apt-get"), "exit 0");
    stub(bin, QStringLiteral("systemctl"), "exit 0");
    stub(bin, QStringLiteral("nginx"), "exit 0");
    stub(bin, QStringLiteral("sudo"), "exec \"$@\"");

    // Another tinyproxy on the machine.
    TinyproxyRunner other;
    QString error;
    ASSERT_TRUE(other.start(&error)) << error.toStdString();

    // The one the package started, with the pid file its configuration names.
    const QString pidfile = package.file(QStringLiteral("run/tinyproxy.pid"));
    const QString conf =
        package.write(QStringLiteral("tinyproxy.conf"),
                      "Port " + QByteArray::number(hv::test::freeloopbackport()) +
                          "\nListen 127.0.0.1\nAllow 127.0.0.1\nLogLevel Critical\nPidFile \"" +
                          pidfile.toUtf8() + "\"\n");
    QDir().mkpath(package.file(QStringLiteral("run")));
    QProcess started;
    started.setStandardOutputFile(QProcess::nullDevice());
    started.setStandardErrorFile(QProcess::nullDevice());
    started.start(TinyproxyRunner::program(), {QStringLiteral("-d"), QStringLiteral("-c"), conf});
    ASSERT_TRUE(started.waitForStarted());
    ASSERT_TRUE(waituntil([&] {
        return hv::test::readfile(pidfile).trimmed() == QByteArray::number(started.processId());
    }));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), bin.path() + QStringLiteral(":/usr/sbin:/sbin:") +
                                           env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("HV_TINYPROXY_CONF"), conf);
    QProcess script;
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {QStringLiteral(HV_SOURCE_DIR "/scripts/deps.sh")});
    ASSERT_TRUE(script.waitForFinished(30000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAll().toStdString();

    EXPECT_TRUE(started.waitForFinished(5000)) << "the package's tinyproxy still runs";
    EXPECT_TRUE(other.running()) << "another tinyproxy was stopped";
}

} // namespace
