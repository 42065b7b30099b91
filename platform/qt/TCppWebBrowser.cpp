/*
 * Hosts a Qt WebEngine view that fills the widget, loads Windows paths into it as file URLs and
 * relays its load signal.
 */
#include "platform/qt/TCppWebBrowser.h"

#include <QVBoxLayout>
#include <QWebEngineView>

#include "platform/qt/WindowsPath.h"

TCppWebBrowser::TCppWebBrowser(QWidget* parent)
    : platform::WebBrowserControl(parent), view_(new QWebEngineView(this)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view_);
  // Tab and clicks reach the page.
  setFocusPolicy(view_->focusPolicy());
  setFocusProxy(view_);
  // Signal to signal: a failed load is passed on too, with ok false.
  connect(view_, &QWebEngineView::loadFinished, this, &TCppWebBrowser::LoadFinished);
}

TCppWebBrowser::~TCppWebBrowser() = default;

// Returns before the page is loaded; LoadFinished tells when it is done.
void TCppWebBrowser::Navigate(const std::u16string& path) {
  view_->load(platform::HostFileUrl(QString::fromStdU16String(path)));
}

QUrl TCppWebBrowser::Url() const { return view_->url(); }

QString TCppWebBrowser::Title() const { return view_->title(); }

platform::WebBrowserControl* CreateCppWebBrowser(QWidget* parent) { return new TCppWebBrowser(parent); }
