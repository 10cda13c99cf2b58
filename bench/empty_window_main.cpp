// The baseline of the start-up benchmark: the smallest Qt Widgets program with one window. It
// prints "first-frame" after its first paint and exits.

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        if (painted_)
            return;
        painted_ = true;
        QTimer::singleShot(0, qApp, [] {
            std::fprintf(stdout, "first-frame\n");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
