#pragma once

#include <QString>

#include <exception>
#include <memory>

// The program's failure type. The message is what the error box shows; an exception raised
// while handling another one keeps that one as its inner exception.
class Exception : public std::exception
{
public:
    explicit Exception(const QString &message = QString());
    Exception(const QString &message, const Exception &inner);

    QString Message() const { return m_message; }
    const Exception *InnerException() const { return m_inner.get(); }

    // The innermost non-empty message of the chain: the most specific reason for the failure.
    QString BaseMessage() const;

    const char *what() const noexcept override;

private:
    QString m_message;
    std::shared_ptr<const Exception> m_inner;
    QByteArray m_what;
};
