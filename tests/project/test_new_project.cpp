// SPDX-License-Identifier: MIT
// New projects from the kit's templates and copies of item files into the project.
#include "dialogs.h"
#include "project.h"
#include "test_support.h"

#include "win16_host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <grp.h>
#include <poll.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string kKitTools = std::string(QOR_BUILD_DIR) + "/kit/tools";

// A start directory of its own whose tools are the kit's, with the state read from it.
class ProjectFiles : public ::testing::Test {
protected:
    qt::TempDir start;
    qt::ChangeDir here{start.path()};

    void SetUp() override {
        qt::start_headless(w16::program());
        qt::write_file(start.file("romtools.dat"), kKitTools + "\r\n");
        setup_start();
    }
    std::string in_project(const std::string& name) { return std::string(proj_dir) + name; }
};

std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ProjectFiles, ANewProjectGetsTheTemplatesAndBecomesCurrent) {
    const std::string dir = start.file("Alps");
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    ASSERT_EQ(create_new(), 1);
    EXPECT_EQ(names_in(dir), (std::vector<std::string>{"cols.qcd", "qor.qpj", "readme.txt"}));
    // The compressed template arrives expanded, under the name index.dat gives it.
    EXPECT_EQ(qt::read_file(dir + "/readme.txt"), qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/szdd/readme.txt"));
    EXPECT_EQ(qt::read_file(dir + "/cols.qcd"), qt::read_file(kKitTools + "/TEMPLATE/cols.qcd"));
    EXPECT_EQ(std::string(proj_dir), dir + "/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), dir + "/\r\n");
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    EXPECT_STREQ(world_name, "Demo");
}

TEST_F(ProjectFiles, AnExistingDirectoryIsNotMadeAgain) {
    const std::string dir = start.file("Taken");
    fs::create_directory(dir);
    qt::write_file(start.file("project.dat"), "/somewhere/else/\r\n");
    setup_start();
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    EXPECT_EQ(create_new(), 0);
    EXPECT_TRUE(names_in(dir).empty());
    EXPECT_STREQ(proj_dir, "/somewhere/else/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), "/somewhere/else/\r\n");
}

TEST_F(ProjectFiles, OpeningAnyFileOfADirectoryMakesTheDirectoryTheProject) {
    const std::string dir = start.file("Other");
    fs::create_directory(dir);
    qt::write_file(dir + "/notes.txt", "not a project description");
    qt::write_file(dir + "/qor.qpj", "Coast\r\n3 2\r\nsea.qcd\r\n-60 30\r\n");
    std::snprintf(proj_path, sizeof proj_path, "%s/notes.txt", dir.c_str());
    set_start();
    EXPECT_EQ(std::string(proj_dir), dir + "/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), dir + "/\r\n");
    EXPECT_STREQ(world_name, "Coast");
    EXPECT_EQ(width, 3);
    EXPECT_EQ(latitude, -60);
}

class CopyItem : public ProjectFiles {
protected:
    qt::TempDir elsewhere;
    void SetUp() override {
        ProjectFiles::SetUp();
        fs::create_directory(start.file("proj"));
        std::snprintf(proj_path, sizeof proj_path, "%s/qor.qpj", start.file("proj").c_str());
        set_start();
    }
};

TEST_F(CopyItem, AFileIsCopiedIntoTheProjectUnderItsName) {
    qt::write_file(elsewhere.file("ship.qsd"), "shape data");
    EXPECT_EQ(copy_file(elsewhere.file("ship.qsd").c_str(), "ship.qsd"), 1);
    EXPECT_EQ(qt::read_file(in_project("ship.qsd")), "shape data");
}

TEST_F(CopyItem, ACompressedFileIsExpanded) {
    EXPECT_EQ(copy_file((kKitTools + "/TEMPLATE/readme.txt").c_str(), "readme.txt"), 1);
    EXPECT_EQ(qt::read_file(in_project("readme.txt")),
              qt::read_file(std::string(QOR_BUILD_DIR) + "/kit/szdd/readme.txt"));
}

TEST_F(CopyItem, AnEmptyFileIsAFailureThatLeavesAnEmptyCopy) {
    qt::write_file(elsewhere.file("empty.wav"), "");
    EXPECT_EQ(copy_file(elsewhere.file("empty.wav").c_str(), "empty.wav"), 0);
    EXPECT_TRUE(qt::file_exists(in_project("empty.wav")));
    EXPECT_EQ(qt::read_file(in_project("empty.wav")), "");
}

TEST_F(CopyItem, AMissingSourceIsAFailure) {
    EXPECT_EQ(copy_file(elsewhere.file("none.qcd").c_str(), "none.qcd"), 0);
    EXPECT_FALSE(qt::file_exists(in_project("none.qcd")));
}

// A copy that fails part way leaves the project's file of that name byte for byte as it was,
// and no temporary file beside it; a source that is no regular file is not even opened so
// as to wait.
TEST_F(CopyItem, AFailedCopyLeavesTheOldFileWhole) {
    const std::string whole = qt::read_file(kKitTools + "/TEMPLATE/readme.txt");
    qt::write_file(elsewhere.file("cut.txt"), whole.substr(0, whole.size() / 2));
    qt::write_file(elsewhere.file("big.txt"), std::string(100000, 'b'));
    ASSERT_EQ(mkfifo(elsewhere.file("fifo.txt").c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string source;
        rlim_t file_limit;  // a full disk, as far as the writer can tell
    } cases[] = {
        {"compressed file cut short", elsewhere.file("cut.txt"), RLIM_INFINITY},
        {"device", "/dev/zero", RLIM_INFINITY},
        {"FIFO", elsewhere.file("fifo.txt"), RLIM_INFINITY},
        {"full disk", elsewhere.file("big.txt"), 4096},
    };
    signal(SIGXFSZ, SIG_IGN);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qt::write_file(in_project("item.txt"), "the project's own item");
        const auto before = names_in(proj_dir);
        rlimit old, limit;
        getrlimit(RLIMIT_FSIZE, &old);
        limit = {c.file_limit, old.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
        const int16_t copied = copy_file(c.source.c_str(), "item.txt");
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_EQ(copied, 0);
        EXPECT_EQ(qt::read_file(in_project("item.txt")), "the project's own item");
        EXPECT_EQ(names_in(proj_dir), before);
    }
    signal(SIGXFSZ, SIG_DFL);
}

// A template that cannot be copied fails the new project: nothing of it stays, and the
// current project and project.dat are as they were.
TEST_F(ProjectFiles, ANewProjectWhoseTemplateCannotBeCopiedIsNotMade) {
    qt::write_file(start.file("project.dat"), "/somewhere/else/\r\n");
    setup_start();
    signal(SIGXFSZ, SIG_IGN);
    rlimit old, limit;
    getrlimit(RLIMIT_FSIZE, &old);
    limit = {64, old.rlim_max};  // the expanded readme does not fit
    const std::string dir = start.file("Alps");
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    setrlimit(RLIMIT_FSIZE, &limit);
    const int16_t made = create_new();
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_STREQ(proj_dir, "/somewhere/else/");
    EXPECT_EQ(qt::read_file(start.file("project.dat")), "/somewhere/else/\r\n");
    EXPECT_NE(std::string(create_failure).find("Cannot copy "), std::string::npos) << create_failure;
}

TEST_F(CopyItem, CopyingAFileOntoItselfLeavesItWhole) {
    qt::write_file(in_project("cols.qcd"), "colours");
    // The file itself, a symbolic link to it elsewhere, and a hard link to it elsewhere.
    fs::create_symlink(in_project("cols.qcd"), elsewhere.file("link.qcd"));
    fs::create_hard_link(in_project("cols.qcd"), elsewhere.file("hard.qcd"));
    for (const std::string& source : {in_project("cols.qcd"), elsewhere.file("link.qcd"), elsewhere.file("hard.qcd")}) {
        SCOPED_TRACE(source);
        EXPECT_EQ(copy_file(source.c_str(), "cols.qcd"), 0);
        EXPECT_EQ(qt::read_file(in_project("cols.qcd")), "colours");
    }
}

// A neighbour who may write to the project directory swaps each new hidden name there for a
// link to a file of the victim's, as fast as inotify tells her of it: no copy ever writes
// through it, and a copy said to be done left the item itself.
TEST_F(CopyItem, ARaceOnTheTemporaryFileNeverWritesOutsideTheProject) {
    const std::string project = start.file("proj"), victim = elsewhere.file("profile");
    qt::write_file(victim, "the victim's own file");
    const std::string shape(256 * 1024, 's');
    qt::write_file(elsewhere.file("tree.qsd"), shape);
    int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, project.c_str(), IN_CREATE), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> swaps{0};
    std::thread neighbour([&] {
        alignas(inotify_event) char buf[4096];
        while (!stop) {
            pollfd p{watch, POLLIN, 0};
            if (poll(&p, 1, 20) <= 0) continue;
            ssize_t n = read(watch, buf, sizeof buf);
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                struct stat st;
                const std::string name = project + "/" + (e->len ? e->name : "");
                if (e->len && e->name[0] == '.' && lstat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                    if (unlink(name.c_str()) == 0 && symlink(victim.c_str(), name.c_str()) == 0) swaps++;
                }
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
    });
    int done = 0;
    for (int i = 0; i < 300; ++i) {
        if (copy_file(elsewhere.file("tree.qsd").c_str(), "tree.qsd") != 1) continue;
        done++;
        struct stat st;
        ASSERT_EQ(lstat(in_project("tree.qsd").c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "copy " << i;
        EXPECT_EQ(qt::read_file(in_project("tree.qsd")).size(), shape.size()) << "copy " << i;
    }
    stop = true;
    neighbour.join();
    close(watch);
    EXPECT_EQ(qt::read_file(victim), "the victim's own file");
    EXPECT_GT(swaps, 0) << "the neighbour never got in: the test saw nothing";
    RecordProperty("copies_done", done);
    RecordProperty("swaps", swaps);
}

// A copy over an item the user may not write fails and leaves the item as it is, although
// the directory would let the copy be renamed over it.
TEST_F(CopyItem, AnItemTheUserMayNotWriteIsNotReplaced) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root, to copy as another user";
    for (const std::string& d : {start.path(), elsewhere.path()}) ASSERT_EQ(chmod(d.c_str(), 0755), 0);
    ASSERT_EQ(chmod(start.file("proj").c_str(), 0777), 0);
    qt::write_file(elsewhere.file("ship.qsd"), "new shape");
    for (mode_t mode : {mode_t(0444), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        qt::write_file(in_project("ship.qsd"), "old shape");
        ASSERT_EQ(chown(in_project("ship.qsd").c_str(), 65534, 65534), 0);
        ASSERT_EQ(chmod(in_project("ship.qsd").c_str(), mode), 0);
        pid_t child = fork();
        if (child == 0) {
            if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(99);
            _exit(copy_file(elsewhere.file("ship.qsd").c_str(), "ship.qsd"));
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        const bool writable = mode & S_IWUSR;
        EXPECT_EQ(WEXITSTATUS(status), writable ? 1 : 0);
        EXPECT_EQ(qt::read_file(in_project("ship.qsd")), writable ? "new shape" : "old shape");
        EXPECT_EQ(names_in(proj_dir), (std::vector<std::string>{"ship.qsd"}));
    }
}

// Any project directory the Project Manager keeps takes copies of any item name.
TEST_F(CopyItem, TheLongestProjectDirectoryKeptTakesACopy) {
    std::string dir = start.path();
    while (dir.size() < 1011) {
        dir += '/';
        dir.append(std::min<size_t>(200, 1011 - dir.size()), 'd');
    }
    ASSERT_EQ(dir.size(), 1011u);
    ASSERT_EQ(unstorable_dir(dir.c_str()), nullptr);
    fs::create_directories(dir);
    std::snprintf(proj_dir, sizeof proj_dir, "%s/", dir.c_str());
    for (const std::string& name : {std::string("ship.qsd"), std::string(200, 'n') + ".qsd"}) {
        SCOPED_TRACE(name.size());
        qt::write_file(elsewhere.file(name), "shape data");
        EXPECT_EQ(copy_file(elsewhere.file(name).c_str(), name.c_str()), 1);
        EXPECT_EQ(qt::read_file(dir + "/" + name), "shape data");
    }
}

}  // namespace

namespace {

// A tools directory of the test's own: TEMPLATE with index.dat listing `names`, each file
// holding its name unless `files` says otherwise.
std::string make_tools(const qt::TempDir& where, const std::vector<std::string>& names) {
    const std::string tools = where.file("tools");
    fs::create_directories(tools + "/TEMPLATE");
    std::string index = std::to_string(names.size()) + "\r\n";
    for (const std::string& n : names) {
        index += n + "\r\n";
        qt::write_file(tools + "/TEMPLATE/" + n, n + "\r\n");
    }
    qt::write_file(tools + "/TEMPLATE/index.dat", index);
    return tools;
}

std::vector<std::string> hidden_in(const std::string& dir) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind(".~qor", 0) == 0) found.push_back(e.path().filename().string());
    return found;
}

}  // namespace

// Templates come only from a tools directory that is the user's by the trust rule; else
// Create Project fails, makes nothing, and says which directory and why.
TEST_F(ProjectFiles, TemplatesComeOnlyFromAToolsDirectoryThatIsTheUsers) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give the directory away";
    const struct { mode_t mode; uid_t owner; gid_t group; const char* why; } cases[] = {
        {0777, 0, 0, "is writable by everyone"},
        {0775, 0, 65534, "is writable by the group nogroup"},
        {0755, 65534, 65534, "is owned by nobody"},
        {0775, 0, 0, nullptr},  // root's own group holds root alone: taken
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases));
        qt::TempDir kit;
        const std::string tools = make_tools(kit, {"qor.qpj", "cols.qcd"});
        ASSERT_EQ(chmod(tools.c_str(), c.mode), 0);
        ASSERT_EQ(chown(tools.c_str(), c.owner, c.group), 0);
        qt::write_file(start.file("romtools.dat"), tools + "\r\n");
        qt::write_file(start.file("project.dat"), "/somewhere/else/\r\n");
        setup_start();
        const std::string dir = start.file("New" + std::to_string(&c - cases));
        std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
        EXPECT_EQ(create_new(), c.why ? 0 : 1);
        if (c.why) {
            EXPECT_FALSE(fs::exists(dir));
            EXPECT_STREQ(proj_dir, "/somewhere/else/");
            EXPECT_EQ(std::string(create_failure), dir + "\n\nTemplates are taken only from a tools directory that is "
                                                          "yours alone: " + tools + " " + c.why + ".");
        } else {
            EXPECT_EQ(names_in(dir), (std::vector<std::string>{"cols.qcd", "qor.qpj"}));
            // A name given with a final '/' names the same directory.
            std::snprintf(new_dir, sizeof new_dir, "%s/", (dir + "b").c_str());
            EXPECT_EQ(create_new(), 1);
            EXPECT_EQ(names_in(dir + "b"), (std::vector<std::string>{"cols.qcd", "qor.qpj"}));
        }
        EXPECT_EQ(hidden_in(start.path()), std::vector<std::string>{});
    }
}

// A template that is a link (say, the neighbour's, to the user's private key) is never
// followed: the project is not made, and nothing of the linked file is copied anywhere.
TEST_F(ProjectFiles, ATemplateThatIsALinkFailsTheProjectAndIsNotFollowed) {
    qt::TempDir kit, home;
    const std::string tools = make_tools(kit, {"qor.qpj", "cols.qcd"});
    qt::write_file(home.file("id_private"), "PRIVATE KEY");
    ASSERT_EQ(chmod(home.file("id_private").c_str(), 0600), 0);
    qt::write_file(tools + "/TEMPLATE/index.dat", "3\r\nqor.qpj\r\nreadme.txt\r\ncols.qcd\r\n");
    ASSERT_EQ(symlink(home.file("id_private").c_str(), (tools + "/TEMPLATE/readme.txt").c_str()), 0);
    qt::write_file(start.file("romtools.dat"), tools + "\r\n");
    setup_start();
    const std::string dir = start.file("Keyed");
    std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
    EXPECT_EQ(create_new(), 0);
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_EQ(hidden_in(start.path()), std::vector<std::string>{});
    EXPECT_NE(std::string(create_failure).find("Cannot copy " + tools + "/TEMPLATE/readme.txt: readme.txt is a symbolic link"),
              std::string::npos)
        << create_failure;
}

// Create Project is whole or nothing: a hang-up, interrupt or termination while a large
// template is being copied leaves no half-made project and no hidden directory.
TEST_F(ProjectFiles, ASignalDuringCreateProjectLeavesNoHalfMadeProject) {
    qt::TempDir kit;
    const std::string tools = make_tools(kit, {"cols.qcd", "qor.qpj", "terrain.qtd"});
    const off_t big = 200 << 20;
    ASSERT_EQ(truncate((tools + "/TEMPLATE/terrain.qtd").c_str(), big), 0);
    qt::write_file(start.file("romtools.dat"), tools + "\r\n");
    setup_start();
    int interrupted = 0;
    for (int sig : {SIGHUP, SIGINT, SIGTERM, SIGHUP, SIGINT, SIGTERM}) {
        const std::string dir = start.file("Big" + std::to_string(sig) + "-" + std::to_string(interrupted));
        std::snprintf(new_dir, sizeof new_dir, "%s", dir.c_str());
        int watch = inotify_init1(IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        ASSERT_GE(inotify_add_watch(watch, start.path().c_str(), IN_CREATE), 0);
        pid_t child = fork();
        if (child == 0) _exit(create_new() == 1 ? 0 : 1);
        // The hidden directory appears: the copy is under way.
        bool seen = false;
        while (!seen) {
            alignas(inotify_event) char buf[4096];
            ssize_t n = read(watch, buf, sizeof buf);
            ASSERT_GT(n, 0);
            for (char* p = buf; p < buf + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                if (std::string(reinterpret_cast<inotify_event*>(p)->name).rfind(".~qor", 0) == 0) seen = true;
        }
        close(watch);
        kill(child, sig);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        if (WIFSIGNALED(status)) {
            ++interrupted;
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_FALSE(fs::exists(dir)) << "a half-made project";
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(fs::file_size(dir + "/terrain.qtd"), uintmax_t(big));
        }
        EXPECT_EQ(hidden_in(start.path()), std::vector<std::string>{});
    }
    EXPECT_GT(interrupted, 0) << "no signal came during a copy";
}

// One left by a maker killed outright goes with the next Create Project beside it; one whose
// maker still runs stays.
TEST_F(ProjectFiles, AHiddenProjectOfAKilledMakerGoesWithTheNextCreateProject) {
    qt::TempDir kit;
    const std::string tools = make_tools(kit, {"cols.qcd", "qor.qpj", "terrain.qtd"});
    ASSERT_EQ(truncate((tools + "/TEMPLATE/terrain.qtd").c_str(), 200 << 20), 0);
    qt::write_file(start.file("romtools.dat"), tools + "\r\n");
    setup_start();
    // A maker killed outright in the middle of the big copy.
    std::snprintf(new_dir, sizeof new_dir, "%s", start.file("Killed").c_str());
    int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify_add_watch(watch, start.path().c_str(), IN_CREATE), 0);
    pid_t child = fork();
    if (child == 0) _exit(create_new() == 1 ? 0 : 1);
    alignas(inotify_event) char buf[4096];
    ASSERT_GT(read(watch, buf, sizeof buf), 0);
    close(watch);
    kill(child, SIGKILL);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    // And one of a maker that still runs: a hidden directory it holds locked.
    const std::string held = start.file(".~qor0123456789abcdef");
    ASSERT_EQ(mkdir(held.c_str(), 0755), 0);
    qt::write_file(held + "/qor.qpj", "half");
    int locked[2];
    ASSERT_EQ(pipe(locked), 0);
    pid_t maker = fork();
    if (maker == 0) {
        int fd = open(held.c_str(), O_RDONLY | O_DIRECTORY);
        flock(fd, LOCK_EX);
        [[maybe_unused]] ssize_t n = write(locked[1], "x", 1);
        pause();  // until the test ends it
        _exit(0);
    }
    close(locked[1]);
    char c;
    ASSERT_EQ(read(locked[0], &c, 1), 1);
    close(locked[0]);
    const bool killed_midway = !fs::exists(start.file("Killed"));
    if (killed_midway) {
        EXPECT_EQ(hidden_in(start.path()).size(), 2u);
    }
    std::snprintf(new_dir, sizeof new_dir, "%s", start.file("Next").c_str());
    EXPECT_EQ(create_new(), 1);
    EXPECT_EQ(hidden_in(start.path()), std::vector<std::string>{".~qor0123456789abcdef"});
    EXPECT_TRUE(qt::file_exists(held + "/qor.qpj"));
    kill(maker, SIGKILL);
    waitpid(maker, nullptr, 0);
    EXPECT_TRUE(killed_midway) << "the copy ended before the kill";
}
