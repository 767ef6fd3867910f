#include "TestMain.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

std::map<std::string, TestRegistry::Runner>& runners()
{
    static std::map<std::string, TestRegistry::Runner> all;
    return all;
}

} // namespace

bool TestRegistry::add(const char* name, Runner runner)
{
    runners().emplace(name, runner);
    return true;
}

// zorvik_tests_AREA TEST [QTest options]: runs one test class; without a known name, lists them.
int main(int argc, char** argv)
{
    const auto found = argc >= 2 ? runners().find(argv[1]) : runners().end();
    if (found == runners().end()) {
        std::fprintf(stderr, "usage: %s TEST [QTest options]\ntests:\n", argv[0]);
        for (const auto& [name, runner] : runners())
            std::fprintf(stderr, "  %s\n", name.c_str());
        return 2;
    }
    // QTest reads its own options: the test's name is not one of them.
    argv[1] = argv[0];
    return found->second(argc - 1, argv + 1);
}
