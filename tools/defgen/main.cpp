// winhost_defgen: reads a module definition (.def) and the compiled resources (.res) of a
// program or library and writes the C++ source that registers its module image.
//
//   winhost_defgen --def FILE.def [--res FILE.res] [--name DEFAULT] --out FILE.cpp
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "module_definition.h"

namespace {

// Binary mode keeps the .res bytes exact; the "\r" it leaves in a text file is skipped later by
// Tokenize. False means the file could not be opened, while an empty file gives true and an empty
// string.
bool ReadFile(const std::string& path, std::string* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    text << in.rdbuf();
    *bytes = text.str();
    return true;
}

// Exit code 2 marks a wrong command line, apart from 1 for a file that cannot be read, parsed or
// written.
int Usage() {
    std::cerr << "usage: winhost_defgen --def FILE.def [--res FILE.res] [--name DEFAULT] --out "
                 "FILE.cpp\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string defPath, resPath, outPath, defaultName;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Every option takes a value, so an argument with nothing after it is a usage error,
        // whatever it says.
        if (i + 1 >= argc) return Usage();
        if (arg == "--def")
            defPath = argv[++i];
        else if (arg == "--res")
            resPath = argv[++i];
        else if (arg == "--out")
            outPath = argv[++i];
        else if (arg == "--name")
            defaultName = argv[++i];
        else
            return Usage();
    }
    if (defPath.empty() || outPath.empty()) return Usage();

    std::string text;
    if (!ReadFile(defPath, &text)) {
        std::cerr << defPath << ": cannot be read\n";
        return 1;
    }
    std::string message;
    auto definition = winhost::tools::ParseModuleDefinition(text, defPath, &message);
    if (!definition) {
        std::cerr << message << "\n";
        return 1;
    }
    // --name only fills a gap: a name given by NAME or LIBRARY wins.
    if (definition->name.empty()) definition->name = defaultName;

    std::vector<unsigned char> resources;
    if (!resPath.empty()) {
        std::string bytes;
        if (!ReadFile(resPath, &bytes)) {
            std::cerr << resPath << ": cannot be read\n";
            return 1;
        }
        resources.assign(bytes.begin(), bytes.end());
    }

    std::string source = winhost::tools::GenerateModuleSource(*definition, resources);
    // The text goes to a file beside the target and is renamed once the inner block has closed the
    // stream, so an error caught while writing leaves an existing outPath as it was.
    std::string temporary = outPath + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary);
        out << source;
        if (!out) {
            std::cerr << outPath << ": cannot be written\n";
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), outPath.c_str()) != 0) {
        std::cerr << outPath << ": cannot be written\n";
        return 1;
    }
    return 0;
}
