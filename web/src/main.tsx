import './styles/base.css';
import { startPage } from '../app/root';

startPage();
