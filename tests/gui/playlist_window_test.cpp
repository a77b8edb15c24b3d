// The user's own playlists in the window: opened through Ctrl+O and the file dialog, shown in
// the playlist view (Ctrl+4), kept over a restart, forgotten by "Remove Playlist"; nothing of
// their channels reaches the service on 127.0.0.1.

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QUrl>
#include <cstdlib>

#include "catalogue/user_files.h"
#include "gui/channel_menu.h"
#include "gui_fixture.h"
#include "playlist/user_playlists.h"
#include "protocol/service_protocol.h"
#include "support/http_test_server.h"
#include "support/modal_driver.h"

namespace vistrel {

namespace {

const char* const kPlaylist =
    "\xEF\xBB\xBF#EXTM3U\r\n"
    "#EXTINF:-1 tvg-country=\"Norway\" group-title=\"News\",Omega \xD0\x9D\xD0\xBE\xD0\xB2\r\n"
    "http://me:secret@127.0.0.1:9/omega\r\n"
    "#EXTINF:-1 group-title=\"Film\",Delta\r\n"
    "http://127.0.0.1:9/delta?token=secret\r\n"
    "#EXTINF:-1,Lost\r\n";

QStringList Names(QTableView* list) {
  QStringList names;
  for (int r = 0; r < list->model()->rowCount(); ++r) {
    names << list->model()->index(r, 0).data().toString();
  }
  return names;
}

void PressCtrl(QWidget* window, Qt::Key key) {
  QTest::keyClick(window->windowHandle(), key, Qt::ControlModifier);
}

}  // namespace

class PlaylistWindowTest : public QObject {
  Q_OBJECT

 private:
  // The requests about channels (the now-and-next guide asked at start is no such request).
  static int ChannelRequests(const HttpTestServer& service) {
    int n = 0;
    for (const RecordedRequest& r : service.requests()) {
      for (const char* path : {kRatePath, kFlagPath, kReportPath, kSubmitPath}) {
        n += r.path == path ? 1 : 0;
      }
      if (r.target.find("secret") != std::string::npos) n += 100;
    }
    return n;
  }

 private slots:
  void openedThroughTheDialogShownKeptAndRemoved() {
    HttpTestServer service;
    for (const char* path : {kRatePath, kFlagPath, kReportPath, kSubmitPath}) {
      service.Answer(path, 200, "ok");
    }
    service.Start();
    ::setenv("VISTREL_SERVICE_URL", service.base_url().c_str(), 1);

    ProgramRun run;
    run.Put("channelz.dat", TestPackage());
    const std::filesystem::path file = run.data().parent_path() / "lists" / "my list.m3u";
    WriteTestFile(file, kPlaylist);
    QVERIFY(run.Start());
    MainWindow* window = run.window();
    auto* list = run.Find<QTableView>("channelList");
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));

    // Ctrl+O: the file dialog, driven as a user would; then a box tells of the skipped line.
    ModalDriver driver;
    driver.Then([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      QVERIFY(dialog != nullptr);
      QCOMPARE(dialog->objectName(), QString("playlistFileDialog"));
      // The file's name typed into the dialog's name field, then Enter.
      auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
      QVERIFY(name != nullptr);
      name->setText(QString::fromStdString(file.string()));
      QTest::keyClick(name, Qt::Key_Return);
    });
    driver.Answer(QMessageBox::Ok);
    driver.Start();
    PressCtrl(window, Qt::Key_O);
    QTRY_VERIFY2(driver.finished(), qPrintable(driver.failure()));
    QVERIFY(driver.boxes().at(0).text.contains("line 6: #EXTINF without an address"));
    QVERIFY(window->windowTitle().endsWith(" - Playlist"));
    QCOMPARE(list->accessibleName(), QString("Channel list"));
    // In the playlist's own order, until a column is sorted.
    QCOMPARE(Names(list), QStringList({QString::fromUtf8("Omega Нов"), "Delta"}));
    QCOMPARE(list->model()->index(0, 4).data().toString(), QString("my list.m3u"));

    // Ctrl+1 leaves for the TV view, Ctrl+4 comes back.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    PressCtrl(window, Qt::Key_1);
    QVERIFY(window->windowTitle().endsWith(" - Tv"));
    QVERIFY(!Names(list).contains("Delta"));
    PressCtrl(window, Qt::Key_4);
    QVERIFY(window->windowTitle().endsWith(" - Playlist"));
    QCOMPARE(Names(list).size(), 2);

    // The menu of a playlist channel: nothing that goes to the service.
    list->selectRow(0);
    auto* menu = window->findChild<ChannelMenu*>("channelMenu");
    menu->Prepare(0);
    QVERIFY(menu->watch_action()->isEnabled());
    QVERIFY(menu->add_to_favorites_action()->isEnabled());
    QVERIFY(!menu->rate_menu()->menuAction()->isEnabled());
    QVERIFY(!menu->flag_menu()->menuAction()->isEnabled());
    QVERIFY(!menu->update_action()->isEnabled());
    QVERIFY(!menu->remove_action()->isEnabled());
    QVERIFY(menu->remove_playlist_action()->isEnabled());
    QVERIFY(!menu->programme_guide_action()->isEnabled());
    // Even reached some other way, a rating or flag is not sent; nor is playing or failing.
    menu->rate_menu()->actions().first()->trigger();
    menu->flag_menu()->actions().first()->trigger();
    FakeMediaPlayer* player = run.player();
    {
      MessageBoxAnswerer answer;
      window->PlayOrStop();
      player->RaiseStatus(PlayerState::kPlaying);
      player->RaiseError("Connection refused");
      QTRY_COMPARE(answer.texts.size(), 1);
    }
    QTest::qWait(300);  // time for a request that should not come
    QCOMPARE(ChannelRequests(service), 0);

    // A favourite and a restart: the playlist, its view and the favourite come back.
    {
      MessageBoxAnswerer yes(QMessageBox::Yes);
      menu->add_to_favorites_action()->trigger();
    }
    window->close();
    QVERIFY(run.Start());
    window = run.window();
    list = run.Find<QTableView>("channelList");
    QVERIFY(window->windowTitle().endsWith(" - Playlist"));
    QCOMPARE(Names(list), QStringList({QString::fromUtf8("Omega Нов"), "Delta"}));
    QCOMPARE(window->state().catalogue.channels.size(), 7u);  // 5 of the package, 2 of the list
    QTest::mouseClick(run.Find<QWidget>("favoritesButton"), Qt::LeftButton);
    QCOMPARE(Names(list), QStringList({QString::fromUtf8("Omega Нов")}));

    // Remove Playlist, from the menu of one of its channels, after a question.
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    PressCtrl(window, Qt::Key_4);
    list->selectRow(0);
    menu = window->findChild<ChannelMenu*>("channelMenu");
    menu->Prepare(0);
    {
      MessageBoxAnswerer yes(QMessageBox::Yes);
      menu->remove_playlist_action()->trigger();
      QCOMPARE(yes.texts.size(), 1);
    }
    QCOMPARE(Names(list), QStringList());
    QVERIFY(window->state().playlists.empty());
    window->close();
    QVERIFY(run.Start());
    QCOMPARE(run.window()->state().catalogue.channels.size(), 5u);
    QVERIFY(!std::filesystem::exists(run.data() / kPlaylistCopiesFolder / "1.m3u"));
    QCOMPARE(ChannelRequests(service), 0);
    ::unsetenv("VISTREL_SERVICE_URL");
  }

  // What "Open with" and the command line hand over: files, also as "file:" addresses; one that
  // cannot be read is said so and changes nothing.
  void sourcesAsTheDesktopHandsThemOver() {
    ProgramRun run;
    run.Put("channelz.dat", TestPackage());
    const std::filesystem::path file = run.data().parent_path() / "lists" / "tv \u00e9t\u00e9.m3u";
    WriteTestFile(file, "#EXTM3U\n#EXTINF:-1,Summer\nhttp://127.0.0.1:9/s\n");
    QVERIFY(run.Start());
    auto* list = run.Find<QTableView>("channelList");
    {
      MessageBoxAnswerer answer;
      run.window()->OpenPlaylistSource("/nowhere/gone.m3u");
      QCOMPARE(answer.texts.size(), 1);
      QVERIFY2(answer.texts[0].contains("gone.m3u"), qPrintable(answer.texts[0]));
    }
    QVERIFY(run.window()->state().playlists.empty());
    run.window()->OpenPlaylistSource(
        QUrl::fromLocalFile(QString::fromStdString(file.string())).toString());
    QCOMPARE(Names(list), QStringList({"Summer"}));
    QCOMPARE(run.window()->state().playlists.at(0).name, "tv \u00e9t\u00e9.m3u");
  }

  void anAddressIsFetchedAndAFailedFetchKeepsTheLastCopy() {
    HttpTestServer lists;
    int answers = 0;
    lists.server().Get("/get.php", [&answers](const httplib::Request&, httplib::Response& res) {
      if (++answers == 1) {
        res.set_content("#EXTM3U\n#EXTINF:-1,Fetched\nhttp://127.0.0.1:9/f\n", "audio/x-mpegurl");
      } else {
        res.status = 503;
      }
    });
    lists.Start();
    const std::string address = lists.base_url() + "/get.php?username=me&password=secret";

    ProgramRun run;
    run.Put("channelz.dat", TestPackage());
    QVERIFY(run.Start());
    auto* list = run.Find<QTableView>("channelList");
    run.window()->OpenPlaylistSource(QString::fromStdString(address));
    QTRY_COMPARE(Names(list), QStringList({"Fetched"}));
    QVERIFY(run.window()->windowTitle().endsWith(" - Playlist"));

    // The next start fetches it again; the service fails, the last copy stays and a box says so.
    run.window()->close();
    MessageBoxAnswerer answer;
    QVERIFY(run.Start());
    QTRY_COMPARE(answer.texts.size(), 1);
    QVERIFY2(answer.texts[0].contains("get.php could not be fetched"), qPrintable(answer.texts[0]));
    QVERIFY(answer.texts[0].contains("last copy"));
    QVERIFY(!answer.texts[0].contains("secret"));
    QCOMPARE(Names(run.Find<QTableView>("channelList")), QStringList({"Fetched"}));
  }
};

}  // namespace vistrel

QTEST_MAIN(vistrel::PlaylistWindowTest)
#include "playlist_window_test.moc"
