// A hidden window runs no CSS animation or transition: the root element carries "page--hidden"
// while the page is hidden, and still.css stops every animation and transition under it.
import './still.css';

export function stillWhenHidden(doc: Document = document): void {
  const follow = () => doc.documentElement.classList.toggle('page--hidden', doc.visibilityState === 'hidden');
  follow();
  doc.addEventListener('visibilitychange', follow);
}
