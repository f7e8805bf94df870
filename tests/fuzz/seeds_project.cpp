// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: The Modcrate developers
// Seed writer of the project fuzz target: seeds_project DIR writes small
// project files into DIR, one with every section and a few malformed ones.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: seeds_project DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);
    const std::pair<const char*, const char*> seeds[] = {
        {"full.mcp",
         "\xEF\xBB\xBF[PathList]\r\nPath=true,/games/ut/System\r\nPath=false,/games/ut/Maps\r\n\r\n"
         "[DenyList]\r\nDeny=true,engine\r\n\r\n[FileTypeList]\r\nCount=2\r\n\r\n"
         "[FileType_1]\r\nName=Maps\r\nRules=-Suffix .unr\r\nRules=-Version 60 70\r\nTargetDir=Maps\r\n"
         "Suffixes=.unr .utx\r\nAutoSearch=true\r\nPaneLevel=true\r\nSelect=true\r\n\r\n"
         "[FileType_2]\r\nName=Code\r\nRules=-Suffix .u\r\nTargetDir=System\r\nSelect=true\r\n\r\n"
         "[ZipSettings]\r\nPathMode=1\r\nCompressMode=2\r\nComment=-a\r\nComment=-\r\n\r\n"
         "[GZipSettings]\r\nPathMode=0\r\n\r\n[UmodSettings]\r\nUmodProductName=X\r\nUmodProductVer=100\r\n\r\n"
         "[ReadmeTemplate]\r\nName=A\r\nNaming=2\r\nHtml=true\r\nText=-<!--?GameTitle-->\r\n\r\n"
         "[InputList]\r\nCount=2\r\n\r\n[Input_1]\r\nFileType=Maps\r\nFile=/m/DM-A.unr\r\nSelect=true\r\n\r\n"
         "[Input_2]\r\nFileType=Code\r\nFile=/s/A.u\r\nSelect=false\r\n"},
        {"lone-cr.mcp", "[A]\rk=v\r\r[FileTypeList]\rCount=1\r[FileType_1]\rName=T\r"},
        {"bad-header.mcp", "[PathList\nPath=true,/x\n"},
        {"no-equals.mcp", "[InputList]\nCount=1\n[Input_1]\nFile\n"},
        {"comment.mcp", "// note\n[A]\n// k=v\n"},
    };
    for (const auto& [name, text] : seeds) std::ofstream(dir / name, std::ios::binary) << text;
    return 0;
}
