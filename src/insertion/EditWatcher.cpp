#include "insertion/EditWatcher.h"

#include "platform/Accessibility.h"
#include "platform/Desktop.h"
#include "text/TextUtil.h"

#include <QPointer>

EditWatcher::EditWatcher(const Paster::LearnContext& context, Correction onCorrection,
                         Accessibility* access, QObject* parent)
    : QObject(parent)
    , m_access(access ? access : &Desktop::accessibility())
    , m_element(context.element)
    , m_prefix(context.prefix)
    , m_inserted(context.inserted)
    , m_suffix(context.suffix)
    , m_onCorrection(std::move(onCorrection))
{
    m_settle.setSingleShot(true);
    m_teardown.setSingleShot(true);
    connect(&m_settle, &QTimer::timeout, this, &EditWatcher::evaluate);
    connect(&m_teardown, &QTimer::timeout, this, &EditWatcher::stop);
}

EditWatcher::~EditWatcher()
{
    stop();
}

void EditWatcher::start(double seconds)
{
    if (!m_element || m_observer != 0)
        return;
    const qint64 pid = m_access->processId(m_element);
    if (pid <= 0)
        return;
    QPointer<EditWatcher> self(this);
    m_observer = m_access->watchTextChanged(m_element, [self] {
        if (self)
            self->valueChanged();
    });
    if (m_observer == 0)
        return;
    m_teardown.start(qMax(0, int(seconds * 1000)));
}

void EditWatcher::stop()
{
    m_settle.stop();
    m_teardown.stop();
    if (m_observer != 0) {
        m_access->unwatch(m_observer);
        m_observer = 0;
    }
}

void EditWatcher::valueChanged()
{
    if (m_fired)
        return;
    m_settle.start(m_settleMs);
}

void EditWatcher::evaluate()
{
    const std::optional<QString> current = m_access->value(m_element);
    if (!current)
        return;
    const QString& v = *current;
    if (v.size() < m_prefix.size() + m_suffix.size() || !v.startsWith(m_prefix) || !v.endsWith(m_suffix))
        return;
    const qsizetype middleLength = v.size() - m_suffix.size() - m_prefix.size();
    if (middleLength < 0)
        return;
    const QString middle = TextUtil::trimmed(v.mid(m_prefix.size(), middleLength));
    const QString inserted = TextUtil::trimmed(m_inserted);
    if (middle.isEmpty())
        return;
    if (TextUtil::toLower(middle) == TextUtil::toLower(inserted))
        return;
    m_fired = true;
    stop();
    if (m_onCorrection)
        m_onCorrection(inserted, middle);
}
