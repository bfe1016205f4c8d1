/*
 * Keeps the table of test classes and holds the main that runs them. Classes register while static
 * objects are initialised; main then lists them, runs the one named by its first argument in this
 * process, or starts this same program once for each class. A child is given a class name, so it
 * takes the single-class way and starts no children itself.
 */
#include "support/test_main.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace korvalt::test {
namespace {

// A static inside the function exists from its first use, whereas a global might not yet be built
// when another file registers. The map is sorted, so classes run in the order of their names.
std::map<std::string, RunClass>& classes() {
    static std::map<std::string, RunClass> all;
    return all;
}

// tst_income_form for .../tst_income_form.cpp.
std::string classNameOf(const char *sourceFile) {
    std::string name = sourceFile;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.rfind('.'); dot != std::string::npos) name.erase(dot);
    return name;
}

void listClasses(FILE *out) {
    for (const auto& [name, run] : classes()) std::fprintf(out, "%s\n", name.c_str());
}

// Runs each class in a child process of this program: a class gets a fresh
// application object and none of another's singletons.
int runEach(int argc, char *argv[]) {
    int failed = 0;
    for (const auto& [name, run] : classes()) {
        std::vector<char *> args;
        args.push_back(argv[0]);
        args.push_back(const_cast<char *>(name.c_str()));
        for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        pid_t child = 0;
        // This path starts the same binary whatever argv[0] or the working directory is.
        if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0) {
            std::fprintf(stderr, "%s: could not start %s\n", argv[0], name.c_str());
            ++failed;
            continue;
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
        }
        // A child ended by a signal, as after a crash, counts as failed just like one with a
        // non-zero exit code.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s: %s failed\n", argv[0], name.c_str());
            ++failed;
        }
    }
    return failed == 0 ? 0 : 1;
}

}  // namespace

bool registerClass(const char *sourceFile, RunClass run) {
    const std::string name = classNameOf(sourceFile);
    if (!classes().emplace(name, run).second) {
        std::fprintf(stderr, "two test classes are named %s\n", name.c_str());
        // Without the abort the second class would be dropped and its tests would silently not
        // run.
        std::abort();
    }
    return true;
}

}  // namespace korvalt::test

int main(int argc, char *argv[]) {
    using namespace korvalt::test;
    if (argc > 1 && std::strcmp(argv[1], "--classes") == 0) {
        listClasses(stdout);
        return 0;
    }
    // A leading dash marks an option of QtTest, which goes to the children of runEach().
    if (argc > 1 && argv[1][0] != '-') {
        const auto found = classes().find(argv[1]);
        if (found == classes().end()) {
            std::fprintf(stderr, "%s holds no test class %s; it holds:\n", argv[0], argv[1]);
            listClasses(stderr);
            return 2;
        }
        // The class sees the program's name and QtTest's arguments, as its own
        // program would have.
        std::vector<char *> args{argv[0]};
        for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
        args.push_back(nullptr);
        // The class name is left out of the count: "prog tst_x -functions" has argc 3, and the
        // class sees 2.
        return found->second(argc - 1, args.data());
    }
    return runEach(argc, argv);
}
