// The queue list on real queue files in a private folder: loading, the
// Default queue, names, and the add / rename / delete operations of the
// queue editor, including what happens when the disk refuses.
#include <memory>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "LogLines.h"
#include "QueueList.h"
#include "ScratchFolder.h"
#include "TextFiles.h"

namespace {

class QueueListTest : public testing::Test {
protected:
  QueueListTest() : m_queues(m_folder.Path() + "/Queues/") {
    wxFileName::Mkdir(Queues(), 0755, wxPATH_MKDIR_FULL);
  }

  wxString Queues() const { return wxString::FromUTF8(m_queues); }
  wxString QueueFile(const std::string& relative) const {
    return wxString::FromUTF8(m_queues + relative);
  }
  // A queue file with its frequency as the mark of which file it is.
  void WriteQueue(const std::string& relative, double frequency) const {
    CQueueDocument queue;
    queue.CreateNewQueue();
    queue.SetFrequencyLPI(frequency);
    const wxString path = QueueFile(relative);
    wxFileName::Mkdir(wxFileName(path).GetPath(), 0755, wxPATH_MKDIR_FULL);
    ASSERT_TRUE(queue.SaveAs(path));
  }
  static std::vector<wxString> Names(const CQueueList& list) {
    std::vector<wxString> names;
    for (const CQueueDocument* queue : *list.Documents()) names.push_back(queue->GetName());
    return names;
  }
  static std::vector<wxString> Keys(const CQueueList& list) {
    std::vector<wxString> keys;
    for (auto node = list.Documents()->GetFirst(); node; node = node->GetNext())
      keys.push_back(node->GetKeyString());
    return keys;
  }
  static double Frequency(const wxString& path) {
    CQueueDocument queue;
    return queue.LoadQueue(path) ? queue.GetFrequencyLPI() : -1;
  }
  // Makes a path that the disk refuses to delete: a folder that holds a
  // file, where a queue file was.
  static void MakeUndeletable(const wxString& path) {
    wxRemoveFile(path);
    wxFileName::Mkdir(path, 0755);
    WriteFile((path + "/keep").ToStdString(), "x");
  }
  // A queues folder that cannot hold files: its parent is a plain file.
  wxString UnwritableFolder() const {
    WriteFile(m_folder.File("blocker"), "x");
    return wxString::FromUTF8(m_folder.File("blocker") + "/Queues/");
  }

  ScratchHome m_folder;
  std::string m_queues;
};

TEST_F(QueueListTest, LoadsTheQueueFilesOfTheFolderItselfInNameOrder) {
  WriteQueue("Plates.ini", 101);
  WriteQueue("Film.ini", 102);
  WriteQueue(".Hidden.ini", 104);
  WriteFile(m_queues + "notes.txt", "not a queue");
  // A queue file that cannot be read (by anybody but root) is reported
  // and skipped.
  WriteFile(m_queues + "Unreadable.ini", "[Queue]\n");
  ASSERT_EQ(0, chmod((m_queues + "Unreadable.ini").c_str(), 0));
  const bool unreadable = geteuid() != 0;

  LogLines log;
  CQueueList list;
  EXPECT_EQ(4u, list.Load(Queues())) << "found, loaded or not";
  std::vector<wxString> names = {".Hidden", "Film", "Plates"};
  if (!unreadable) names.push_back("Unreadable");
  EXPECT_EQ(names, Names(list));
  EXPECT_EQ(QueueFile(".Hidden.ini"), Keys(list).front());
  EXPECT_EQ(unreadable, log.Has("Unable to load the queue:\n<" + QueueFile("Unreadable.ini") + ">."));
  ASSERT_NE(nullptr, list.Current());
  EXPECT_EQ(wxString(".Hidden"), list.CurrentName()) << "the first queue loaded is current";
  EXPECT_EQ(Queues(), list.GetFolder());
}

// What another member of the shared group may plant in the queue folder:
// a folder whose queue would override one of the same name, links (two
// that lead back to the folder made a recursive walk endless), a sparse
// file of a gigabyte. Each is passed over, and one line in the log says
// how many were and why.
TEST_F(QueueListTest, PassesOverFoldersLinksAndGiantsWithOneLine) {
  WriteQueue("Default.ini", 101);
  WriteQueue("A/Default.ini", 666);
  ASSERT_EQ(0, symlink(".", (m_queues + "a").c_str()));
  ASSERT_EQ(0, symlink(".", (m_queues + "b").c_str()));
  ASSERT_EQ(0, symlink((m_queues + "Default.ini").c_str(), (m_queues + "Linked.ini").c_str()));
  ASSERT_EQ(0, symlink((m_queues + "gone").c_str(), (m_queues + "Broken.ini").c_str()));
  WriteFile(m_queues + "Big.ini", "");
  ASSERT_EQ(0, truncate((m_queues + "Big.ini").c_str(), off_t(1) << 30));

  LogLines log;
  CQueueList list;
  EXPECT_EQ(1u, list.Load(Queues()));
  EXPECT_EQ((std::vector<wxString>{QueueFile("Default.ini")}), Keys(list));
  EXPECT_EQ(101, list.Current()->GetFrequencyLPI());
  // The links are named in the order the folder lists them.
  const auto line = [&](const char* firstLink) {
    return "The folder <" + Queues() + "> passes over 4 of its entries: <A> (not read: only the files directly in "
           "the folder are); <" + firstLink + "> and 1 other (symbolic links are not read here, only files); "
           "<Big.ini> (it holds 1073741824 bytes, more than such a file ever holds (at most 4194304)).";
  };
  EXPECT_TRUE(log.Has(line("Linked.ini")) || log.Has(line("Broken.ini")))
      << (log.lines.empty() ? wxString() : log.lines.front());
  EXPECT_EQ(1u, log.lines.size()) << "a, b: not named like queues, passed over without a word";
}

TEST_F(QueueListTest, AnEmptyOrMissingFolderLoadsNothing) {
  CQueueList list;
  EXPECT_EQ(0u, list.Load(Queues()));
  EXPECT_EQ(0u, list.Load(Queues() + "missing/"));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(nullptr, list.Current());
  EXPECT_EQ(wxString(), list.CurrentName());
}

TEST_F(QueueListTest, TheDefaultQueueIsSavedListedAndMadeCurrent) {
  LogLines log;
  CQueueList list;
  list.SetFolder(Queues());
  CQueueDocument* queue = list.CreateDefault();
  ASSERT_NE(nullptr, queue);
  EXPECT_EQ(wxString("Default"), queue->GetName());
  EXPECT_EQ(queue, list.Current());
  EXPECT_TRUE(wxFileName::FileExists(QueueFile("Default.ini")));
  EXPECT_TRUE(log.Has("Default queue was created:\n<" + QueueFile("Default.ini") + ">."));
  EXPECT_EQ((std::vector<wxString>{QueueFile("Default.ini")}), Keys(list));

  // A queues folder that takes no file gives no queue and no news of one.
  CQueueList refused;
  refused.SetFolder(UnwritableFolder());
  log.lines.clear();
  EXPECT_EQ(nullptr, refused.CreateDefault());
  EXPECT_TRUE(refused.IsEmpty());
  EXPECT_EQ(nullptr, refused.Current());
  for (const wxString& line : log.lines) EXPECT_FALSE(line.StartsWith("Default queue was created"));
}

TEST_F(QueueListTest, FindTakesTheExactNameButNamesAreRefusedInAnyCase) {
  WriteQueue("Plates.ini", 101);
  CQueueList list;
  list.Load(Queues());
  EXPECT_NE(nullptr, list.Find("Plates"));
  EXPECT_EQ(nullptr, list.Find("plates"));

  const struct {
    const char* name;
    CQueueList::NameCheck check;
  } cases[] = {{"", CQueueList::NameCheck::Empty},
               {"../Escape", CQueueList::NameCheck::NotAFileName},
               {"Sub/Queue", CQueueList::NameCheck::NotAFileName},
               {"Plates", CQueueList::NameCheck::Taken},
               {"PLATES", CQueueList::NameCheck::Taken},
               {"Plates 2", CQueueList::NameCheck::Ok},
               {"..", CQueueList::NameCheck::NotAFileName},
               {".", CQueueList::NameCheck::NotAFileName},
               {"Back\\Slash", CQueueList::NameCheck::NotAFileName},
               {"Tab\tIn", CQueueList::NameCheck::NotAFileName},
               {"Line\nBreak", CQueueList::NameCheck::NotAFileName},
               {".Hidden", CQueueList::NameCheck::LeadingDot},
               {"Dots..Inside", CQueueList::NameCheck::Ok},
               {"Café", CQueueList::NameCheck::Ok}};
  for (const auto& c : cases) EXPECT_EQ(c.check, list.CheckName(wxString::FromUTF8(c.name))) << c.name;
  EXPECT_EQ(QueueFile("Plates 2.ini"), list.PathForName("Plates 2"));

  // A job folder "<file>[<queue>]" must keep room for the file name
  // within 255 bytes: a name takes at most 128 bytes; "é" takes two.
  EXPECT_EQ(CQueueList::NameCheck::Ok, list.CheckName(wxString(128, 'x')));
  EXPECT_EQ(CQueueList::NameCheck::Ok, list.CheckName(wxString(126, 'x') + wxString::FromUTF8("é")));
  EXPECT_EQ(CQueueList::NameCheck::TooLong, list.CheckName(wxString(129, 'x')));
  EXPECT_EQ(CQueueList::NameCheck::TooLong, list.CheckName(wxString(127, 'x') + wxString::FromUTF8("é")));
  EXPECT_EQ(CQueueList::NameCheck::TooLong, list.CheckName(wxString(240, 'x')));
}

TEST_F(QueueListTest, AddSavesFirstAndAppendsOnlyWhatWasSaved) {
  WriteQueue("Plates.ini", 101);
  CQueueList list;
  list.Load(Queues());
  CQueueDocument* current = list.Current();

  auto film = std::make_unique<CQueueDocument>();
  film->CreateNewQueue();
  film->SetFrequencyLPI(150);
  CQueueDocument* added = list.Add(std::move(film), "Film");
  ASSERT_NE(nullptr, added);
  EXPECT_EQ((std::vector<wxString>{"Plates", "Film"}), Names(list));
  EXPECT_EQ(QueueFile("Film.ini"), Keys(list).back());
  EXPECT_EQ(150, Frequency(QueueFile("Film.ini")));
  EXPECT_EQ(current, list.Current()) << "adding never changes the current queue";

  // A name in use in another case writes nothing and adds nothing.
  auto clash = std::make_unique<CQueueDocument>();
  clash->CreateNewQueue();
  EXPECT_EQ(nullptr, list.Add(std::move(clash), "film"));
  EXPECT_FALSE(wxFileName::FileExists(QueueFile("film.ini")));

  // A save that fails adds nothing.
  list.SetFolder(UnwritableFolder());
  auto lost = std::make_unique<CQueueDocument>();
  lost->CreateNewQueue();
  EXPECT_EQ(nullptr, list.Add(std::move(lost), "Lost"));
  EXPECT_EQ((std::vector<wxString>{"Plates", "Film"}), Names(list));
}

// A queue named before names were held to 128 bytes keeps working; it
// only cannot be made anew under its name.
TEST_F(QueueListTest, AQueueWithALongerNameOnDiskLoadsAndMayBeRenamedShorter) {
  const std::string longName(240, 'q');
  WriteQueue(longName + ".ini", 101);
  CQueueList list;
  list.Load(Queues());
  CQueueDocument* queue = list.Find(longName);
  ASSERT_NE(nullptr, queue);
  EXPECT_EQ(101, queue->GetFrequencyLPI());
  auto copy = std::make_unique<CQueueDocument>();
  copy->CreateNewQueue();
  EXPECT_EQ(nullptr, list.Add(std::move(copy), wxString(longName) + "2"));
  EXPECT_TRUE(list.Rename(queue, "Short"));
  EXPECT_EQ((std::vector<wxString>{"Short"}), Names(list));
}

TEST_F(QueueListTest, RenameWritesTheNewFileBeforeTheOldGoesAndMovesTheQueueToTheEnd) {
  WriteQueue("A.ini", 101);
  WriteQueue("B.ini", 102);
  WriteQueue("C.ini", 103);
  CQueueList list;
  list.Load(Queues());
  CQueueDocument* a = list.Find("A");
  bool oldFileRemoved = false;
  ASSERT_TRUE(list.Rename(a, "Z", &oldFileRemoved));
  EXPECT_TRUE(oldFileRemoved);
  EXPECT_EQ(wxString("Z"), a->GetName());
  EXPECT_EQ((std::vector<wxString>{"B", "C", "Z"}), Names(list));
  EXPECT_EQ(QueueFile("Z.ini"), Keys(list).back());
  EXPECT_FALSE(wxFileName::FileExists(QueueFile("A.ini")));
  EXPECT_EQ(101, Frequency(QueueFile("Z.ini")));
  EXPECT_EQ(a, list.Current()) << "the current queue stays current under its new name";

  // Refused names change nothing, in any case.
  for (const char* name : {"b", "z", "", "x/y"}) {
    EXPECT_FALSE(list.Rename(a, name)) << name;
    EXPECT_EQ((std::vector<wxString>{"B", "C", "Z"}), Names(list));
  }
  CQueueDocument stranger;
  EXPECT_FALSE(list.Rename(&stranger, "Stranger"));
}

TEST_F(QueueListTest, ARenameThatCannotWriteKeepsEverythingAndAFailedDeleteIsReported) {
  WriteQueue("A.ini", 101);
  WriteQueue("B.ini", 102);
  CQueueList list;
  list.Load(Queues());
  CQueueDocument* a = list.Find("A");

  list.SetFolder(UnwritableFolder());
  EXPECT_FALSE(list.Rename(a, "Z"));
  EXPECT_EQ(wxString("A"), a->GetName());
  EXPECT_EQ(QueueFile("A.ini"), a->GetPath());
  EXPECT_EQ(101, Frequency(QueueFile("A.ini")));
  EXPECT_EQ((std::vector<wxString>{"A", "B"}), Names(list));

  // The old file cannot go: the rename stands, and the user is told.
  list.SetFolder(Queues());
  MakeUndeletable(QueueFile("A.ini"));
  LogLines log;
  bool oldFileRemoved = true;
  EXPECT_TRUE(list.Rename(a, "Z", &oldFileRemoved));
  EXPECT_FALSE(oldFileRemoved);
  EXPECT_TRUE(log.Has("Unable to delete the file <" + QueueFile("A.ini") + ">!"));
  EXPECT_EQ((std::vector<wxString>{"B", "Z"}), Names(list));
  EXPECT_EQ(101, Frequency(QueueFile("Z.ini")));
}

TEST_F(QueueListTest, RenameAndDeleteTakeTheDocumentItselfNotAQueueOfTheSameName) {
  // Two files of one name, one in a folder loaded before the queues
  // folder, make two queues "Same".
  const std::string earlier = m_folder.Path() + "/Earlier/";
  WriteQueue("Same.ini", 101);
  wxFileName::Mkdir(wxString::FromUTF8(earlier), 0755, wxPATH_MKDIR_FULL);
  {
    CQueueDocument queue;
    queue.CreateNewQueue();
    queue.SetFrequencyLPI(102);
    ASSERT_TRUE(queue.SaveAs(wxString::FromUTF8(earlier + "Same.ini")));
  }
  CQueueList list;
  list.Load(wxString::FromUTF8(earlier));
  list.Load(Queues());
  ASSERT_EQ(2u, list.Count());
  CQueueDocument* first = list.First();
  CQueueDocument* second = list.Documents()->GetLast()->GetData();

  ASSERT_TRUE(list.Rename(second, "Other"));
  EXPECT_EQ(first, list.First());
  EXPECT_EQ(second, list.Documents()->GetLast()->GetData());
  EXPECT_EQ(wxString("Same"), first->GetName());
  EXPECT_EQ(101, Frequency(QueueFile("Other.ini")));
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(earlier + "Same.ini")));
  EXPECT_FALSE(wxFileName::FileExists(QueueFile("Same.ini")));

  ASSERT_TRUE(list.Delete(second));
  EXPECT_EQ((std::vector<wxString>{"Same"}), Names(list));
  EXPECT_EQ(first, list.First());
  EXPECT_TRUE(wxFileName::FileExists(wxString::FromUTF8(earlier + "Same.ini")));
}

TEST_F(QueueListTest, DeleteTakesTheFileFirstAndHandsCurrentToTheFirstQueue) {
  WriteQueue("A.ini", 101);
  WriteQueue("B.ini", 102);
  WriteQueue("C.ini", 103);
  CQueueList list;
  list.Load(Queues());
  CQueueDocument* a = list.Find("A");
  CQueueDocument* b = list.Find("B");
  CQueueDocument* c = list.Find("C");

  // Not the current one: the current queue stays.
  list.SetCurrent(c);
  ASSERT_TRUE(list.Delete(b));
  EXPECT_FALSE(wxFileName::FileExists(QueueFile("B.ini")));
  EXPECT_EQ((std::vector<wxString>{"A", "C"}), Names(list));
  EXPECT_EQ(c, list.Current());

  // A file that stays keeps its queue listed and current.
  MakeUndeletable(QueueFile("C.ini"));
  LogLines log;
  EXPECT_FALSE(list.Delete(c));
  EXPECT_TRUE(log.Has("Unable to delete the file <" + QueueFile("C.ini") + ">!"));
  EXPECT_EQ((std::vector<wxString>{"A", "C"}), Names(list));
  EXPECT_EQ(c, list.Current());
  wxFileName::Rmdir(QueueFile("C.ini"), wxPATH_RMDIR_RECURSIVE);

  // The current one, whose file is already gone: the first queue takes over.
  ASSERT_TRUE(list.Delete(c));
  EXPECT_EQ(a, list.Current());
  ASSERT_TRUE(list.Delete(a));
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(nullptr, list.Current());
  EXPECT_FALSE(list.Delete(a)) << "a queue no longer listed";
}

TEST_F(QueueListTest, KeepCurrentListedRepairsOnlyACurrentQueueThatIsNotListed) {
  WriteQueue("A.ini", 101);
  WriteQueue("B.ini", 102);
  CQueueList list;
  list.Load(Queues());
  CQueueDocument* b = list.Find("B");
  list.SetCurrent(b);
  list.KeepCurrentListed();
  EXPECT_EQ(b, list.Current());
  CQueueDocument stranger;
  list.SetCurrent(&stranger);
  list.KeepCurrentListed();
  EXPECT_EQ(list.Find("A"), list.Current());
  list.SetCurrent(nullptr);
  list.KeepCurrentListed();
  EXPECT_EQ(list.Find("A"), list.Current());

  CQueueList empty;
  empty.KeepCurrentListed();
  EXPECT_EQ(nullptr, empty.Current());
}

}  // namespace
