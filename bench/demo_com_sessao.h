// A demo installation in a temporary folder, opened as the program has it after a login: the session on its
// month and the data modules pointed at its folder. The benchmarks of the windows start from it.
//
//   DemoComSessao d;
//   if (!d.abre(servants))
//       return 1;                  // why, already printed
//   ... d.demo.databaseFolder, d.mensagens.log()
#pragma once

#include "common/messages.h"
#include "data/demo.h"
#include "data/modulos.h"
#include "data/principal.h"

#include <QTemporaryDir>

#include <cstdio>
#include <exception>
#include <memory>

struct DemoComSessao {
    QTemporaryDir pasta;
    krd::ScriptedMessages mensagens;
    krd::DemoInstallation demo;
    std::unique_ptr<krd::ModulosDados> modulos;
    TPrincipal sessao;

    bool abre(int servidores)
    {
        if (!pasta.isValid()) {
            std::fprintf(stderr, "no temporary folder\n");
            return false;
        }
        try {
            demo = krd::createDemoInstallation(pasta.filePath(QStringLiteral("root")), {servidores, 1, 2007});
        } catch (const std::exception &e) {
            std::fprintf(stderr, "demo: %s\n", e.what());
            return false;
        }
        modulos = std::make_unique<krd::ModulosDados>();
        if (!sessao.abrePasta(demo.databaseFolder, demo.mes)) {
            std::fprintf(stderr, "the demo folder does not open\n");
            return false;
        }
        Frm_Principal = &sessao;
        krd::ApontaModulos(sessao.PastaDados());
        return true;
    }
};
