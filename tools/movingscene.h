#pragma once

#include <QImage>
#include <QSize>

// Frames of a camera panning over textured ground while objects move across it:
// content that costs a JPEG decoder about what real footage costs (fine texture,
// sharp edges and smooth areas side by side), for the benchmark and the tests.
class MovingScene
{
public:
    explicit MovingScene(QSize frameSize, quint32 seed = 1);

    // Frame `number` of the sequence, in Format_RGB32.
    QImage frame(int number) const;

    QSize frameSize() const { return m_size; }

private:
    QSize m_size;
    QImage m_ground;
};
