// The queue editor's work on the queue list without a window, over real
// queue files in a private folder: taking a queue into the private copy,
// storing it (and what stays when the disk refuses), the loop that asks for
// a new name, new, save as, rename, delete, and the printers that would
// lose their queue. And a link another member of the shared group planted
// in the shared queues folder: no queue, so its name is free.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/filename.h>

#include "LogLines.h"
#include "QueueEditorSession.h"
#include "QueueList.h"
#include "ScratchFolder.h"
#include "SharedFolderCheck.h"
#include "TestUsers.h"
#include "TextFiles.h"

namespace {

// Each test starts with two queues on disk and in the list, Film at 101 and Plates at 102, so a
// frequency is enough to tell which queue a copy or file came from. The session is constructed
// before SetUp loads the list, which is why the tests call Begin themselves.
class Session : public testing::Test {
 protected:
  void SetUp() override {
    wxFileName::Mkdir(QueuesFolder(), 0755, wxPATH_MKDIR_FULL);
    WriteQueue("Film", 101);
    WriteQueue("Plates", 102);
    ASSERT_EQ(2u, queues.Load(QueuesFolder()));
  }

  // Ends in a slash because QueueFile appends the name directly.
  wxString QueuesFolder() const { return wxString::FromUTF8(folder.Path() + "/Queues/"); }
  wxString QueueFile(const wxString& name) const { return QueuesFolder() + name + ".ini"; }
  // A queue file with its frequency as the mark of which file it is.
  void WriteQueue(const wxString& name, double frequency) {
    // Written through a document of its own that is not in the list, so the files exist before the
    // list loads them.
    CQueueDocument queue;
    queue.CreateNewQueue();
    queue.SetFrequencyLPI(frequency);
    ASSERT_TRUE(queue.SaveAs(QueueFile(name)));
  }
  static double FileFrequency(const wxString& path) {
    CQueueDocument queue;
    // -1 stands for a file that cannot be loaded. None of the tests expects it, so a missing file
    // fails the comparison.
    return queue.LoadQueue(path) ? queue.GetFrequencyLPI() : -1;
  }
  // The disk refuses to replace the file: a folder holding a file stands
  // where it was.
  static void MakeUnwritable(const wxString& path) {
    // Taking away write permission would not stop a test run as root. A folder in the file's place
    // does: a file cannot be renamed over it, and the file inside keeps it from being removed as
    // an empty folder. The path need not exist beforehand.
    wxRemoveFile(path);
    wxFileName::Mkdir(path, 0755);
    WriteFile((path + "/keep").ToStdString(), "x");
  }
  // Keeps the list's order, so comparing the result also checks where a new queue was inserted.
  std::vector<wxString> Names() const {
    std::vector<wxString> names;
    for (const CQueueDocument* queue : *queues.Documents()) names.push_back(queue->GetName());
    return names;
  }

  // The folder comes first because the session's printer list path is built from it, and the list
  // precedes the session that works on it.
  ScratchHome folder;
  LogLines log;
  CQueueList queues;
  CQueueEditorSession session{queues, wxString::FromUTF8(folder.File("printerdesc"))};
};

// The copy is a separate document with the source's values but no path, so saving an edit has to
// go through the session and cannot hit the source's file by accident.
TEST_F(Session, BeginsWithTheCurrentQueueOrElseTheFirst) {
  queues.SetCurrent(queues.Find("Plates"));
  session.Begin();
  EXPECT_EQ(queues.Find("Plates"), session.Source());
  EXPECT_NE(session.Source(), &session.Copy());
  EXPECT_EQ(102, session.Copy().GetFrequencyLPI());
  EXPECT_FALSE(session.IsModified());
  EXPECT_TRUE(session.Copy().GetPath().empty());

  CQueueDocument stranger;  // not listed
  // A current queue that is not in the list is passed over in favour of the first listed one, so
  // the session does not end up with a source that the list does not hold.
  queues.SetCurrent(&stranger);
  CQueueEditorSession other(queues, wxString());
  other.Begin();
  EXPECT_EQ(queues.First(), other.Source());
  EXPECT_EQ(101, other.Copy().GetFrequencyLPI());
}

// Taking another queue drops the unsaved 150 without asking, so a caller that wants to keep it has
// to store first. The copy keeps its address, and whatever was built over it, such as a form,
// stays attached.
TEST_F(Session, TakingAQueueRefillsTheSameCopyUnmodified) {
  session.Begin();
  CQueueDocument* copy = &session.Copy();
  session.Copy().SetFrequencyLPI(150);
  ASSERT_TRUE(session.IsModified());
  session.Take(queues.Find("Plates"));
  EXPECT_EQ(copy, &session.Copy());
  EXPECT_EQ(queues.Find("Plates"), session.Source());
  EXPECT_EQ(102, session.Copy().GetFrequencyLPI());
  EXPECT_FALSE(session.IsModified());
  EXPECT_EQ(101, queues.Find("Film")->GetFrequencyLPI()) << "the edit was not stored";
}

// A successful store leaves the copy, the source and the file with the same value and clears both
// modified flags; the path for a failure stays empty.
TEST_F(Session, StoringWritesTheEditedValuesIntoTheSourceAndItsFile) {
  session.Begin();
  session.Copy().SetFrequencyLPI(150);
  wxString failed;
  ASSERT_TRUE(session.Store(&failed));
  EXPECT_TRUE(failed.empty());
  EXPECT_FALSE(session.IsModified());
  EXPECT_EQ(150, session.Source()->GetFrequencyLPI());
  EXPECT_FALSE(session.Source()->IsModified());
  EXPECT_EQ(150, FileFrequency(QueueFile("Film")));
}

TEST_F(Session, AStoreTheDiskRefusesLeavesTheSourceAsItsFileAndTheCopyModified) {
  session.Begin();
  session.Copy().SetFrequencyLPI(150);
  // Done after Begin, so the source is already in memory and it is the save that fails, not the
  // loading.
  MakeUnwritable(QueueFile("Film"));
  wxString failed;
  EXPECT_FALSE(session.Store(&failed));
  EXPECT_EQ(QueueFile("Film"), failed);
  // The source takes the new value before it is saved, so a failed save has to undo that.
  // Otherwise the rest of the program would work with 150 while the edit was reported as not
  // stored. The copy keeps 150 and its flag, so the user can try again.
  EXPECT_EQ(101, session.Source()->GetFrequencyLPI()) << "rolled back";
  EXPECT_FALSE(session.Source()->IsModified());
  EXPECT_TRUE(session.IsModified()) << "the edit is still to be stored";
  EXPECT_EQ(150, session.Copy().GetFrequencyLPI());
}

TEST_F(Session, WithoutASourceNothingIsStored) {
  CQueueList none;
  CQueueEditorSession empty(none, wxString());
  empty.Begin();
  EXPECT_EQ(nullptr, empty.Source());
  wxString failed;
  EXPECT_FALSE(empty.Store(&failed));
  // False with an empty path means there was nothing to store, as opposed to a disk failure, which
  // names the file.
  EXPECT_TRUE(failed.empty());
}

// The name loop: what the user types and answers, one step at a time.
TEST_F(Session, TheNameLoopAsksUntilAUsableNameOrTheUserGivesUp) {
  WriteFile(QueueFile("Unlisted").ToStdString(), "x");  // a file no queue was loaded from
  // In a folder only the user may write, a save follows the user's own
  // link: the file it leads to is in the way.
  WriteFile(folder.File("elsewhere.ini"), "x");
  ASSERT_EQ(0, symlink(folder.File("elsewhere.ini").c_str(), QueueFile("Linked").fn_str()));
  struct Case {
    const char* name;
    // Handed out one per prompt. An empty text stands for cancelling, and blanks alone count the
    // same after trimming.
    std::vector<wxString> typed;
    std::vector<bool> another;  // answers to "already exists"
    bool given;
    wxString expected;
    std::vector<wxString> refusals;
    std::vector<wxString> questions;
  };
  const wxString dot = "A queue name may not begin with \".\": its file would be hidden.";
  const wxString notAFile =
      "A queue name is a file name: it may not contain \"/\", \"\\\" or control characters, nor be "
      "\".\" or \"..\".";
  const wxString tooLong =
      "The queue name is too long: it may take at most 128 bytes, so that the folders of its jobs keep room "
      "for the file names. A letter outside A to Z may take two bytes or more.";
  // A name that cannot be used is refused with a reason and asked for again straight away. A name
  // already in use leads to a question instead, and a no ends the loop. Listed names are compared
  // without regard to case, so "film" collides with Film. The length limit is checked on both
  // sides: 129 bytes are refused and 128 accepted.
  const Case cases[] = {
      {"a free name, trimmed", {"  Proofs \t"}, {}, true, "Proofs", {}, {}},
      {"cancelled", {""}, {}, false, "", {}, {}},
      {"blanks only are no answer", {"   "}, {}, false, "", {}, {}},
      {"hidden, then usable", {".Proofs", "Proofs"}, {}, true, "Proofs", {dot}, {}},
      {"not a file name, then given up", {"a/b", ".", ""}, {}, false, "", {notAFile, notAFile}, {}},
      {"too long", {wxString(300, 'q'), "Q"}, {}, true, "Q", {tooLong}, {}},
      {"too long for the folders of its jobs", {wxString(129, 'q'), wxString(128, 'q')}, {}, true,
       wxString(128, 'q'), {tooLong}, {}},
      {"listed in another case, another wanted",
       {"film", "Film 2"}, {true}, true, "Film 2", {}, {"Queue <film> already exists!\nEnter new name?"}},
      {"listed, no other wanted", {"Plates"}, {false}, false, "", {},
       {"Queue <Plates> already exists!\nEnter new name?"}},
      {"a file of that name in the folder", {"Unlisted"}, {false}, false, "", {},
       {"Queue <Unlisted> already exists!\nEnter new name?"}},
      {"the user's own link to a file", {"Linked"}, {false}, false, "", {},
       {"Queue <Linked> already exists!\nEnter new name?"}},
  };
  for (const Case& c : cases) {
    std::deque<wxString> typed(c.typed.begin(), c.typed.end());
    std::deque<bool> another(c.another.begin(), c.another.end());
    std::vector<wxString> refusals, questions;
    TQueueNamePrompts prompts;
    prompts.ask = [&] {
      // Once the script runs out the prompt answers as if cancelled, so a loop that asks too often
      // ends with a failed check instead of hanging.
      if (typed.empty()) return wxString();
      const wxString text = typed.front();
      typed.pop_front();
      return text;
    };
    prompts.refuse = [&](const wxString& why) { refusals.push_back(why); };
    prompts.askAnother = [&](const wxString& question) {
      questions.push_back(question);
      const bool answer = !another.empty() && another.front();
      if (!another.empty()) another.pop_front();
      return answer;
    };
    // Shows that the output is written on success alone; after giving up the caller still has its
    // own value.
    wxString name = "untouched";
    EXPECT_EQ(c.given, session.AskNewName(prompts, &name)) << c.name;
    EXPECT_EQ(c.given ? c.expected : wxString("untouched"), name) << c.name;
    EXPECT_EQ(c.refusals, refusals) << c.name;
    EXPECT_EQ(c.questions, questions) << c.name;
    // Texts left over would mean that the loop stopped too early, which the result by itself might
    // not reveal.
    EXPECT_TRUE(typed.empty()) << c.name << ": every answer used";
  }
}

// AddNew writes the defaults and ignores the edit in the copy, while AddCopy writes the edited
// 150. Neither changes the source, so the caller has to Take the returned queue to go on with it.
// New queues go to the end of the list.
TEST_F(Session, NewAndSaveAsListANewQueueFileAndLeaveTheSourceToBeTaken) {
  session.Begin();
  session.Copy().SetFrequencyLPI(150);

  CQueueDocument* added = session.AddNew("Fresh");
  ASSERT_NE(nullptr, added);
  EXPECT_EQ(queues.Find("Film"), session.Source());
  EXPECT_TRUE(wxFileName::FileExists(QueueFile("Fresh")));
  CQueueDocument defaults;
  defaults.CreateNewQueue();
  EXPECT_EQ(defaults.GetFrequencyLPI(), FileFrequency(QueueFile("Fresh")));

  CQueueDocument* copied = session.AddCopy("Edited");
  ASSERT_NE(nullptr, copied);
  EXPECT_EQ(150, FileFrequency(QueueFile("Edited"))) << "the edited values, not the source's";
  EXPECT_EQ(101, FileFrequency(QueueFile("Film")));
  EXPECT_EQ((std::vector<wxString>{"Film", "Plates", "Fresh", "Edited"}), Names());

  session.Take(copied);
  EXPECT_EQ(copied, session.Source());
  EXPECT_FALSE(session.IsModified());
}

// The queue is listed after its file has been written, or not at all; a null result means the list
// is as it was.
TEST_F(Session, ANewQueueTheDiskRefusesIsNotListed) {
  session.Begin();
  MakeUnwritable(QueueFile("Blocked"));
  EXPECT_EQ(nullptr, session.AddNew("Blocked"));
  EXPECT_EQ(nullptr, session.AddCopy("Blocked"));
  EXPECT_EQ((std::vector<wxString>{"Film", "Plates"}), Names());
}

TEST_F(Session, RenameMovesTheSourceToItsNewFile) {
  session.Begin();
  // The result keeps two outcomes apart: whether the queue has its new name, and whether the old
  // file stayed behind under oldPath. The contents move unchanged, still at 101.
  const TQueueRename renamed = session.Rename("Negatives");
  EXPECT_TRUE(renamed.renamed);
  EXPECT_FALSE(renamed.oldFileLeft);
  EXPECT_EQ(QueueFile("Film"), renamed.oldPath);
  EXPECT_EQ("Negatives", session.Source()->GetName());
  EXPECT_FALSE(wxFileName::Exists(QueueFile("Film")));
  EXPECT_EQ(101, FileFrequency(QueueFile("Negatives")));
}

// The new file has to be written before the old one goes. With the new name blocked, Film keeps
// its name and its file can still be loaded.
TEST_F(Session, ARenameTheDiskRefusesChangesNothing) {
  session.Begin();
  MakeUnwritable(QueueFile("Blocked"));
  const TQueueRename renamed = session.Rename("Blocked");
  EXPECT_FALSE(renamed.renamed);
  EXPECT_FALSE(renamed.oldFileLeft);
  EXPECT_EQ("Film", session.Source()->GetName());
  EXPECT_EQ(101, FileFrequency(QueueFile("Film")));
}

TEST_F(Session, DeleteRemovesTheSourceAndItsFile) {
  session.Begin();
  ASSERT_TRUE(session.Delete());
  // After a delete the session has no source until a queue is taken again, so no pointer to the
  // removed queue remains in use.
  EXPECT_EQ(nullptr, session.Source());
  EXPECT_FALSE(wxFileName::Exists(QueueFile("Film")));
  EXPECT_EQ((std::vector<wxString>{"Plates"}), Names());
}

TEST_F(Session, AQueueFileThatStaysIsNotDeleted) {
  session.Begin();
  MakeUnwritable(QueueFile("Film"));
  // The queue leaves the list only if its file could be removed; otherwise it would be back the
  // next time the folder is loaded.
  EXPECT_FALSE(session.Delete());
  EXPECT_EQ(queues.Find("Film"), session.Source());
  EXPECT_EQ((std::vector<wxString>{"Film", "Plates"}), Names());
}

// A save into the shared folder replaces a link there, never what it leads
// to; new queues take the name of a planted link the same way.
TEST_F(Session, ANameAnotherMemberHoldsWithALinkIsFreeAndItsQueueReplacesTheLink) {
  std::string why;
  const std::optional<TestUser> planter = DesktopTestUser(&why);
  if (!planter) GTEST_SKIP() << why;
  const struct group* shared = getgrnam(twSharedGroupName().utf8_str());
  ASSERT_NE(nullptr, shared);
  ASSERT_EQ(0, chmod(folder.Path().c_str(), 0755));  // the planter enters it
  ASSERT_EQ(0, chown(QueuesFolder().fn_str(), 0, shared->gr_gid));
  // Group members may create entries here, and the set-group-ID bit passes the folder's group on
  // to them. This is what separates the case from the name loop test, where the folder belongs to
  // the user alone and a link counts as an existing file.
  ASSERT_EQ(0, chmod(QueuesFolder().fn_str(), 02775));
  const std::string important = folder.File("important.txt");
  WriteFile(important, "the user's own");

  CQueueDocument defaults;
  defaults.CreateNewQueue();
  enum class Operation { New, SaveAs, Rename };
  // Each way of producing a file is tried under its own name. The rename comes last because it
  // takes Film away, which the first two rounds still begin with. Its file holds 101, the source's
  // saved value, not the 150 edited in the copy.
  const struct {
    const char* name;
    Operation operation;
    double frequency;  // of the new queue's file
  } cases[] = {{"Shop", Operation::New, defaults.GetFrequencyLPI()},
               {"Shop copy", Operation::SaveAs, 150},
               {"Shop renamed", Operation::Rename, 101}};
  for (const auto& c : cases) {
    const std::string link = QueueFile(c.name).ToStdString();
    // Created as the other user, because the link's owner matters: the same link made by the
    // test's own user would not show this case.
    const RunResult planted = RunAsUser(*planter, {"/bin/ln", "-s", important, link});
    ASSERT_EQ(0, planted.status) << planted.output;
    session.Begin();
    session.Copy().SetFrequencyLPI(150);

    bool asked = false;
    std::vector<wxString> questions;
    TQueueNamePrompts prompts;
    // Gives the name once and cancels from then on, so a name wrongly held to be taken makes
    // AskNewName return false instead of looping.
    prompts.ask = [&] { return std::exchange(asked, true) ? wxString() : wxString(c.name); };
    prompts.refuse = [&](const wxString& refusal) { questions.push_back(refusal); };
    prompts.askAnother = [&](const wxString& question) {
      questions.push_back(question);
      return false;
    };
    wxString name;
    ASSERT_TRUE(session.AskNewName(prompts, &name)) << c.name;
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(std::vector<wxString>(), questions) << c.name;
    switch (c.operation) {
      case Operation::New:
        EXPECT_NE(nullptr, session.AddNew(name));
        break;
      case Operation::SaveAs:
        EXPECT_NE(nullptr, session.AddCopy(name));
        break;
      case Operation::Rename:
        EXPECT_TRUE(session.Rename(name).renamed);
        break;
    }
    struct stat info;
    // lstat looks at the entry itself. stat would follow a link that was still there and report
    // the regular file behind it, and the check would pass wrongly.
    ASSERT_EQ(0, lstat(link.c_str(), &info));
    EXPECT_TRUE(S_ISREG(info.st_mode)) << c.name << ": the link itself is replaced";
    EXPECT_EQ(c.frequency, FileFrequency(QueueFile(c.name))) << c.name;
    EXPECT_NE(nullptr, queues.Find(c.name)) << c.name;
    EXPECT_EQ("the user's own", ReadAll(important)) << c.name;
  }
}

TEST_F(Session, ThePrintersOfTheSourceQueueAreNamedInOneSentence) {
  session.Begin();
  EXPECT_EQ("", session.PrintersLosingQueue()) << "no printer list";
  // Four lines per printer, the third being the queue's name. It matches without regard to case,
  // and the sentence uses the queue's own spelling, Film, rather than the file's "film".
  WriteFile(folder.File("printerdesc"), "Plate1\n0\nfilm\n/spool/1\n"
                                       "Plate2\n2\nPlates\n/spool/2\n");
  EXPECT_EQ("Printer <Plate1> sends its jobs to queue <Film>.", session.PrintersLosingQueue());
  // The list is read anew on each call, so a change made while the editor is open counts. With two
  // printers the names are joined by a comma and the sentence turns plural.
  WriteFile(folder.File("printerdesc"), "Plate1\n0\nFilm\n/spool/1\n"
                                       "Plate3\n1\nFilm\n/spool/3\n");
  EXPECT_EQ("Printers <Plate1,Plate3> send their jobs to queue <Film>.",
            session.PrintersLosingQueue());
  session.Take(queues.Find("Plates"));
  EXPECT_EQ("", session.PrintersLosingQueue());
}

}  // namespace
