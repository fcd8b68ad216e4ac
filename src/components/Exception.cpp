#include "components/Exception.h"

Exception::Exception(const QString &message)
    : m_message(message), m_what(message.toUtf8())
{
}

Exception::Exception(const QString &message, const Exception &inner)
    : m_message(message), m_inner(std::make_shared<const Exception>(inner)), m_what(message.toUtf8())
{
}

QString Exception::BaseMessage() const
{
    QString result;
    for (const Exception *e = this; e; e = e->InnerException()) {
        if (!e->Message().isEmpty())
            result = e->Message();
    }
    return result;
}

const char *Exception::what() const noexcept
{
    return m_what.constData();
}
