// Entry point of the payroll program.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("KRDWin"));

    // Placeholder until the launcher and the main window exist.
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("KRDWin"));
    auto *label = new QLabel(QStringLiteral("KRDWin"), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(800, 600);
    window.show();
    return app.exec();
}
