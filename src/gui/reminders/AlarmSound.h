#pragma once

#include <QObject>
#include <memory>

class QSoundEffect;
class QTemporaryFile;

// The alarm sound played when an opened file has something due. It plays without waiting;
// without a sound output nothing plays.
class AlarmSound : public QObject
{
    Q_OBJECT
public:
    explicit AlarmSound(QObject* parent = nullptr);
    ~AlarmSound() override;
    void play();

private:
    std::unique_ptr<QTemporaryFile> m_file;
    std::unique_ptr<QSoundEffect> m_effect;
};
