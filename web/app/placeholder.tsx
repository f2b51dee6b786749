// Drawn in a window whose view is not part of this build yet.
export function Placeholder({ title }: { title: string }) {
  return (
    <main class="app">
      <p class="title">{title}</p>
      <p class="note">This window is not available yet.</p>
    </main>
  );
}
