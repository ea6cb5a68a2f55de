/*
 * Builds the feedback page: a message box, a contact line and a send button that hands over to
 * Feedback().OnSend(). Nothing is passed along with the click, so the handler has to fetch the two
 * texts itself.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "app/application.h"
#include "extras/feedback_mail.h"
#include "gui/qt/pages/pages.h"
#include "gui/qt/qt_ui.h"

namespace vestrant::qt {

QWidget* BuildFeedbackPage(PageContext& ctx) {
  Application& app = ctx.app;
  auto* page = new QWidget();
  auto* title = new QLabel(QStringLiteral(u"意见反馈"), page);
  title->setGeometry(16, 12, 400, 24);
  // font() returns a copy; changing its size has no effect on the label until setFont puts it
  // back.
  QFont heading = title->font();
  heading.setPointSize(12);
  title->setFont(heading);

  // The boxes start with their hint texts as content; the send treats those as empty.
  auto* message = new QPlainTextEdit(FromBytes(feedback::kMessagePlaceholder), page);
  message->setObjectName(FromBytes(feedback::kMessageBox));
  message->setGeometry(16, 44, 766, 300);

  auto* contact_caption = new QLabel(QStringLiteral(u"联系方式："), page);
  contact_caption->setGeometry(16, 358, 80, 28);
  auto* contact = new QLineEdit(FromBytes(feedback::kContactPlaceholder), page);
  contact->setObjectName(FromBytes(feedback::kContactBox));
  contact->setGeometry(96, 358, 480, 28);

  auto* send = new QPushButton(QStringLiteral(u"发送邮件"), page);
  send->setObjectName(FromBytes(feedback::kSendButton));
  send->setGeometry(642, 354, 140, 36);
  // With page as the context object, the connection ends when the page is destroyed.
  QObject::connect(send, &QPushButton::clicked, page, [&app] { app.Feedback().OnSend(); });
  return page;
}

}  // namespace vestrant::qt
