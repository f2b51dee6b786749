import { render } from 'preact';

render(<main>Tovarin Time</main>, document.getElementById('app')!);
