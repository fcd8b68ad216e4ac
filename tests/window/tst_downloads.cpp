#include "PageFixture.h"

// Downloads: the save dialog, the folder offered, a folder that cannot be written.
class TestDownloads : public PageFixture
{
    Q_OBJECT

private slots:
    void initTestCase() { startProgram(); }
    void init() { openHost(); }
    void cleanup() { closeHost(); }

    void downloads_data();
    void downloads();
    void downloadFolderOffered_data();
    void downloadFolderOffered();
    void unwritableFolderIsRefusedBeforeSaving();
    void aWindowFreedWhileAskingCancelsTheDownload();
};

void TestDownloads::downloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("smallDisk");
    QTest::addColumn<bool>("complete");
    QTest::addColumn<QString>("status");
    QTest::newRow("complete") << "/download/300000/a-rather-long-name-for-a-download-from-a-game-site.bin"
                              << 300000 << false << false << true << "已完成";
    QTest::newRow("dropped mid-body") << "/broken/300000/broken.bin" << 300000 << false << false << false
                                      << "下载失败：网络连接中断";
    QTest::newRow("cancelled") << "/slow/3000000/slow.bin" << 3000000 << true << false << false << "已取消";
    QTest::newRow("disk fills") << "/download/300000/big.bin" << 300000 << false << true << false
                                << "下载失败：磁盘空间不足";
}

void TestDownloads::downloads()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(bool, cancel);
    QFETCH(bool, smallDisk);
    QFETCH(bool, complete);
    QFETCH(QString, status);
    // A folder of each case's own, so that what a case leaves behind shows.
    QString folder = QDir(m_downloads.path()).filePath(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<ScratchFileSystem> disk;
    if (smallDisk && qEnvironmentVariableIsSet("TAVIMORA_TEST_SMALL_DISK")) {
        // An ordinary user's run is given one by the harness, empty.
        folder = qEnvironmentVariable("TAVIMORA_TEST_SMALL_DISK");
    } else if (smallDisk) {
        folder = scratchFolder(QStringLiteral("small-disk"));
        disk = std::make_unique<ScratchFileSystem>(folder, QStringLiteral("size=64k"));
        if (!disk->mounted())
            QSKIP("a small disk takes mounting a file system, which only root may do");
    }
    const QString target = QDir(folder).filePath(QFileInfo(path).fileName());

    // Answer the save dialog as a user would: the suggested name, in a folder of our own.
    QString suggested;
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        suggested = dialog->selectedFiles().value(0);
        dialog->selectFile(target);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    m_host->browser()->load(QUrl(site + path));

    QTRY_VERIFY(topLevelNamed(QStringLiteral("downloadsWindow")));
    QWidget *downloads = topLevelNamed(QStringLiteral("downloadsWindow"));
    QCOMPARE(QFileInfo(suggested).fileName(), QFileInfo(path).fileName());
    const auto items = downloads->findChildren<QFrame *>(QStringLiteral("downloadItem"));
    QWidget *item = items.last();
    auto *statusLabel = item->findChild<QLabel *>(QStringLiteral("downloadStatus"));
    if (cancel) {
        QTRY_VERIFY(statusLabel->text().contains(QLatin1Char('%')));
        item->findChild<QPushButton *>(QStringLiteral("cancelDownload"))->click();
    }
    QTRY_VERIFY2_WITH_TIMEOUT(statusLabel->text().startsWith(status), qPrintable(statusLabel->text()), 30000);
    // A screen reader finds the row, named by its file, and reads the outcome.
    QCOMPARE(accessibleName(item), QFileInfo(path).fileName());
    QVERIFY(accessibleTree(downloads).contains(QFileInfo(path).fileName()));
    QVERIFY2(accessibleText(item, QAccessible::Description).startsWith(status),
             qPrintable(accessibleText(item, QAccessible::Description)));

    // The file, whole, or nothing at all: no partial file under any name.
    QTRY_COMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), complete ? QStringList{QFileInfo(target).fileName()} : QStringList());
    if (complete) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QCOMPARE(data.size(), size);
        for (int i = 0; i < size; ++i) {
            if (quint8(data[i]) != quint8((i * 7 + 3) % 251))
                QFAIL(qPrintable(QStringLiteral("byte %1 differs").arg(i)));
        }
        QVERIFY(item->findChild<QPushButton *>(QStringLiteral("openFolder"))->isVisible());
    }

    // In a narrow window every line wraps: nothing is cut off or hidden to the right.
    downloads->resize(280, downloads->height());
    auto *scroll = downloads->findChild<QScrollArea *>();
    const auto labels = item->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        if (!label->isVisible())
            continue;
        const auto rightEdge = [&] { return label->mapTo(scroll->viewport(), QPoint(label->width(), 0)).x(); };
        QTRY_VERIFY2(rightEdge() <= scroll->viewport()->width(), qPrintable(label->text()));
        QTRY_VERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
    }
}

void TestDownloads::downloadFolderOffered_data()
{
    QTest::addColumn<QString>("named"); // the desktop's Downloads folder, under home; empty: none
    QTest::addColumn<QStringList>("present"); // folders under home
    QTest::addColumn<QString>("offered"); // under home
    QTest::newRow("named and there") << "Saved" << QStringList{"Saved"} << "Saved";
    QTest::newRow("named and missing: made") << "Saved" << QStringList{} << "Saved";
    QTest::newRow("not named, Downloads there") << "" << QStringList{"Downloads"} << "Downloads";
    QTest::newRow("not named, none there: home") << "" << QStringList{} << "";
}

void TestDownloads::downloadFolderOffered()
{
    QFETCH(QString, named);
    QFETCH(QStringList, present);
    QFETCH(QString, offered);
    // A home and desktop settings of the test's own.
    const QTemporaryDir homeFolder, configFolder;
    const QDir home(homeFolder.path()), config(configFolder.path());
    for (const QString &folder : present)
        QVERIFY(home.mkpath(folder));
    if (!named.isEmpty()) {
        QFile dirs(config.filePath(QStringLiteral("user-dirs.dirs")));
        QVERIFY(dirs.open(QIODevice::WriteOnly));
        dirs.write("XDG_DOWNLOAD_DIR=\"$HOME/" + named.toUtf8() + "\"\n");
    }
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        qputenv("XDG_CONFIG_HOME", oldConfig);
    });

    QString suggested;
    QStringList buttons;
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        suggested = dialog->selectedFiles().value(0);
        for (const QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons())
            buttons.append(button->text());
        dialog->reject();
    });
    m_host->browser()->load(QUrl(site + QStringLiteral("/download/1000/offered.bin")));
    QTRY_VERIFY(!suggested.isEmpty());
    QCOMPARE(suggested, QDir(home.filePath(offered)).filePath(QStringLiteral("offered.bin")));
    QVERIFY(QFileInfo(QFileInfo(suggested).path()).isDir());
    // Qt's own dialog speaks Chinese too.
    QCOMPARE(buttons.size(), 2);
    for (const QString &button : std::as_const(buttons))
        QVERIFY2(isChinese(button), qPrintable(button));
}

void TestDownloads::unwritableFolderIsRefusedBeforeSaving()
{
    const QString locked = scratchFolder(QStringLiteral("read-only"));
    std::unique_ptr<ScratchFileSystem> readOnly;
    if (::geteuid() == 0) {
        // Permissions do not stop root: a read-only file system does.
        readOnly = std::make_unique<ScratchFileSystem>(locked, QStringLiteral("ro"));
        if (!readOnly->mounted())
            QSKIP("a read-only folder for root takes mounting a file system, which failed here");
    } else {
        QVERIFY(QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const auto unlock = qScopeGuard([&] {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    // The reason as Qt words it, in Chinese where its translations have it.
    const QString reason =
        ::geteuid() == 0 ? QStringLiteral("Read-only file system") : QStringLiteral("权限被拒绝");

    // The user is in another window of the program as the page asks: the questions are the
    // page's window's, kept above it, not the window the user happens to be in.
    TForm elsewhere;
    elsewhere.setGeometry(480, 0, 300, 200);
    elsewhere.Show();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

    // The user first picks the folder that cannot be written, then, told so, one that can; the
    // name stays the one offered (a dialog whose name field has the focus keeps its text).
    QStringList offeredFolders;
    QList<QWidget *> dialogsOver;
    const QString writable = scratchFolder(QStringLiteral("writable"));
    const QStringList picks = {QDir(locked).filePath(QStringLiteral("data.bin")),
                               QDir(writable).filePath(QStringLiteral("data.bin"))};
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        dialogsOver.append(dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr);
        offeredFolders.append(QFileInfo(dialog->selectedFiles().value(0)).path());
        dialog->selectFile(picks.value(offeredFolders.size() - 1));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    MessageBoxWatcher boxes;
    m_host->browser()->load(QUrl(site + QStringLiteral("/download/300000/data.bin")));

    QTRY_VERIFY(topLevelNamed(QStringLiteral("downloadsWindow")));
    QWidget *downloads = topLevelNamed(QStringLiteral("downloadsWindow"));
    QCOMPARE(offeredFolders.size(), 2);
    // Asked again where it was refused.
    QCOMPARE(offeredFolders[1], locked);
    QCOMPARE(boxes.seen.size(), 1);
    QCOMPARE(boxes.seen[0].caption, QStringLiteral("无法保存"));
    QCOMPARE(dialogsOver, (QList<QWidget *>{m_host.get(), m_host.get()}));
    QCOMPARE(boxes.seen[0].over, m_host.get());
    const QString told = boxes.seen[0].text;
    QVERIFY2(told.contains(locked) && told.contains(reason), qPrintable(told));
    QCOMPARE(QDir(locked).entryList(QDir::Files), QStringList());

    QWidget *item = downloads->findChildren<QFrame *>(QStringLiteral("downloadItem")).last();
    auto *status = item->findChild<QLabel *>(QStringLiteral("downloadStatus"));
    QTRY_VERIFY2_WITH_TIMEOUT(status->text().startsWith(QStringLiteral("已完成")), qPrintable(status->text()),
                              30000);
    QVERIFY(QFile::exists(picks[1]));
}

void TestDownloads::aWindowFreedWhileAskingCancelsTheDownload()
{
    // A page's window goes while the user chooses where to save (the page closed it, and the
    // program frees a closed page window): the question goes with it, the program goes on,
    // and nothing is saved.
    const QString folder = scratchFolder(QStringLiteral("window-freed"));
    bool asked = false;
    const DialogAnswerer<QFileDialog> answerer([&](QFileDialog *dialog) {
        dialog->selectFile(QDir(folder).filePath(QStringLiteral("gone.bin")));
        if (!asked)
            m_host.release()->deleteLater();
        asked = true;
    });
    MessageBoxWatcher boxes;
    m_host->browser()->load(QUrl(site + QStringLiteral("/download/300000/gone.bin")));
    QTRY_VERIFY(asked);
    const auto dialogShown = [] {
        const auto windows = QApplication::topLevelWidgets();
        return std::any_of(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<QFileDialog *>(w) && w->isVisible(); });
    };
    QTRY_VERIFY(!dialogShown());
    QTest::qWait(500);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    QCOMPARE(boxes.seen.size(), 0);
    QVERIFY(!topLevelNamed(QStringLiteral("downloadsWindow"))
            || topLevelNamed(QStringLiteral("downloadsWindow"))->findChildren<QFrame *>(QStringLiteral("downloadItem")).isEmpty());
}

TAVIMORA_TEST_MAIN(TestDownloads)

#include "tst_downloads.moc"
