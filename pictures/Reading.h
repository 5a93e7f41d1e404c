#pragma once
// A picture file decoded by the reader program in a child process: whatever a
// decoder does with a hostile file, the caller gets a picture or a French
// reason once the reader has used Pictures::TimeLimitMs of processor time, or
// after Pictures::WallLimitMs at most.
#include "Pictures.h"

#include <QObject>

#include <memory>

namespace Pictures {

// One file read for the windows: the reading goes on while the event loop
// runs, and `finished` is emitted once, always after the constructor has
// returned. Deleting a Reading before then stops its reader.
class Reading : public QObject {
    Q_OBJECT
public:
    Reading(const QString& path, double dpi, QObject* parent = nullptr);
    ~Reading() override;

signals:
    void finished(const Pictures::Loaded& loaded);

private:
    struct Child;
    std::unique_ptr<Child> child;
    bool done = false;
    void Finish(const Loaded& loaded);
};

// Where the reader program is, empty when it cannot be found. Tests and
// tools outside the program's folder set it.
QString ReaderProgram();
void SetReaderProgram(const QString& path);

// The wall-clock limit on a reader, WallLimitMs unless `ms` is positive:
// tests of readers that wait on nothing shorten it.
void SetReaderWallLimit(int ms);

} // namespace Pictures
